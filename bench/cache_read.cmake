tess_bench(cache_read scenes TEST_PATHS LIBS tess_fbx)
