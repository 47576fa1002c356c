tess_fuzz(htr_reader LIBS tess_fbx)
