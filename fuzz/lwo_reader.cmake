tess_fuzz(lwo_reader LIBS tess_resource)
