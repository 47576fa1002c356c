tess_fuzz(baked_lightmap LIBS tess_resource)
