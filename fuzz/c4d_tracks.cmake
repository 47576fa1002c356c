tess_fuzz(c4d_tracks LIBS tess_c4dfile)
