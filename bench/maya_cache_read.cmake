tess_bench(maya_cache_read scenes LIBS tess_fbx)
