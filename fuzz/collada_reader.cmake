tess_fuzz(collada_reader LIBS tess_fbx)
