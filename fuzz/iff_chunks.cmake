tess_fuzz(iff_chunks LIBS tess_fbx)
