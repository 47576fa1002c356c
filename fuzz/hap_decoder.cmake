tess_fuzz(hap_decoder LIBS tess_video)
