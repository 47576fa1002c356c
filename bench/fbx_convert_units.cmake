tess_bench(fbx_convert_units scenes LIBS tess_fbx)
