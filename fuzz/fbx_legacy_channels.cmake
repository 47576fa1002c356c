tess_fuzz(fbx_legacy_channels LIBS tess_fbx)
