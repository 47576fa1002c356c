tess_fuzz(c4d_jpeg_loader LIBS tess_c4dfile)
