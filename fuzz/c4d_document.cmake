tess_fuzz(c4d_document LIBS tess_c4dfile)
