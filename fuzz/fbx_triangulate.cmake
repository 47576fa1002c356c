tess_fuzz(fbx_triangulate LIBS tess_fbx)
