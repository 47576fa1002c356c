tess_fuzz(pressure_floor LIBS tess_fwd)
