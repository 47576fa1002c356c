tess_bench(fbx_geometry LIBS tess_fbx)
