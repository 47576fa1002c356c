tess_fuzz(booth_feed LIBS tess_fwd)
