tess_fuzz(fbx_memory_file LIBS tess_fbx)
