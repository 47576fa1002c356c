tess_fuzz(fbx_mesh_triangulate LIBS tess_fbx)
