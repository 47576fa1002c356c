tess_fuzz(ies_profile LIBS tess_resource)
