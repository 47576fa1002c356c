tess_fuzz(maya_cache LIBS tess_fbx)
