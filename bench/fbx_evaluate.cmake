tess_bench(fbx_evaluate scenes LIBS tess_fbx)
