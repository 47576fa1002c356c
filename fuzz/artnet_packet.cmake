tess_fuzz(artnet_packet LIBS tess_core)
