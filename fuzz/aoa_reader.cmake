tess_fuzz(aoa_reader LIBS tess_fbx)
