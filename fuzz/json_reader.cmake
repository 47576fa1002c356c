tess_fuzz(json_reader LIBS tess_fxbase)
