tess_fuzz(fbx_reader6 LIBS tess_fbx)
