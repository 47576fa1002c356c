tess_bench(fbx_geometry_normals LIBS tess_fbx)
