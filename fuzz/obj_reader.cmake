tess_fuzz(obj_reader LIBS tess_resource)
