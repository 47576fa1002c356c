tess_fuzz(fbx_mesh_ops LIBS tess_fbx)
