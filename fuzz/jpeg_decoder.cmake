tess_fuzz(jpeg_decoder LIBS tess_core)
