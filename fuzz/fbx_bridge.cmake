tess_fuzz(fbx_bridge LIBS tess_fbxbridge)
