tess_fuzz(pc2_file LIBS tess_fbx)
