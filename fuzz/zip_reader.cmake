tess_fuzz(zip_reader LIBS tess_fbx)
