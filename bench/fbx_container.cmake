tess_bench(fbx_container TEST_PATHS LIBS tess_fbx)
