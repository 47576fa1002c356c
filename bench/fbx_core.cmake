tess_bench(fbx_core LIBS tess_fbx)
