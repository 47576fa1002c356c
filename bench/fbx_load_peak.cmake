tess_bench(fbx_load_peak scenes LIBS tess_fbxbridge tess_core)
