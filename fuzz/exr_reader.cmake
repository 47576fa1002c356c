tess_fuzz(exr_reader LIBS tess_core)
