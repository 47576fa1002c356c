tess_fuzz(fast_xml LIBS tess_core)
