tess_fuzz(fbx_surface_tess LIBS tess_fbx)
