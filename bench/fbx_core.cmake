tess_bench(fbx_core scenes LIBS tess_fbx)
