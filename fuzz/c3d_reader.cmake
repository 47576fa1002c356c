tess_fuzz(c3d_reader LIBS tess_fbx)
