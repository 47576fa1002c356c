tess_fuzz(obj_mtl_reader LIBS tess_fbx)
