tess_bench(cache_read TEST_PATHS LIBS tess_fbx)
