tess_fuzz(baked_particles LIBS tess_resource)
