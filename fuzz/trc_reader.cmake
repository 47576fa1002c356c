tess_fuzz(trc_reader LIBS tess_fbx)
