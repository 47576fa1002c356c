tess_fuzz(natnet_packets LIBS tess_core)
