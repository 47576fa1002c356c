tess_bench(fbx_curve scenes LIBS tess_fbx)
