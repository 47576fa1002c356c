tess_fuzz(particle_cache LIBS tess_fwd)
