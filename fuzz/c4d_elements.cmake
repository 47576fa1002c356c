tess_fuzz(c4d_elements LIBS tess_c4dfile)
