tess_fuzz(osc_packet LIBS tess_core)
