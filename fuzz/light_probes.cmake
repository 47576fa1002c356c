tess_fuzz(light_probes LIBS tess_fwd)
