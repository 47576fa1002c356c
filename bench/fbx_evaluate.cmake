tess_bench(fbx_evaluate LIBS tess_fbx)
