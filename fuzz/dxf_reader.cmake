tess_fuzz(dxf_reader LIBS tess_fbx)
