tess_fuzz(bvh_reader LIBS tess_fbx)
