tess_bench(fbx_triangulate TEST_PATHS LIBS tess_fbx)
