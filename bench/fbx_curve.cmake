tess_bench(fbx_curve LIBS tess_fbx)
