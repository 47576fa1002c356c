tess_fuzz(fbx_name_clash LIBS tess_fbx)
