tess_fuzz(dob_reader LIBS tess_resource)
