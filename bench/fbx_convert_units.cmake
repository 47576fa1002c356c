tess_bench(fbx_convert_units LIBS tess_fbx)
