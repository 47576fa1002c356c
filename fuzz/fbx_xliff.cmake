tess_fuzz(fbx_xliff LIBS tess_fbx)
