tess_fuzz(c4d_scene LIBS tess_c4d)
