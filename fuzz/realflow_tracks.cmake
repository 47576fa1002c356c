tess_fuzz(realflow_tracks LIBS tess_resource)
