tess_fuzz(3ds_reader LIBS tess_fbx)
