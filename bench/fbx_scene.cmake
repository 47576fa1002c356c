tess_bench(fbx_scene scenes LIBS tess_fbx)
