tess_fuzz(fbx_value_text LIBS tess_fbx)
