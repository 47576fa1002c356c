tess_fuzz(c4d_ies LIBS tess_c4dfile)
