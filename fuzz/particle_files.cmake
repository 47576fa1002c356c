tess_fuzz(particle_files LIBS tess_resource)
