tess_bench(fbx_geometry scenes LIBS tess_fbx)
