tess_fuzz(fbx_reader7 LIBS tess_fbx)
