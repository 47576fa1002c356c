tess_bench(fbx_load_peak LIBS tess_fbxbridge tess_core)
