tess_fuzz(fbx_write_roundtrip LIBS tess_fbx)
