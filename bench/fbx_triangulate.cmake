tess_bench(fbx_triangulate scenes TEST_PATHS LIBS tess_fbx)
