tess_fuzz(mdd_reader LIBS tess_resource)
