tess_bench(fbx_container scenes TEST_PATHS LIBS tess_fbx)
