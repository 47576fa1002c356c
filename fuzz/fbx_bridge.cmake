tess_fuzz(fbx_bridge LIBS tess_resource tess_fbxbridge)
