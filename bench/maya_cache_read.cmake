tess_bench(maya_cache_read LIBS tess_fbx)
