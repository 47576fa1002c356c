tess_fuzz(fbx_curve_storage LIBS tess_fbx)
