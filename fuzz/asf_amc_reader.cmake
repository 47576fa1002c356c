tess_fuzz(asf_amc_reader LIBS tess_fbx)
