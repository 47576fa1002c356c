tess_fuzz(cube_lut LIBS tess_resource)
