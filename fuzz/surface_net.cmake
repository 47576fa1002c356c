tess_fuzz(surface_net LIBS tess_resource)
