tess_fuzz(fbx_reader5 LIBS tess_fbx)
