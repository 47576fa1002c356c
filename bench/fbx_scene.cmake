tess_bench(fbx_scene LIBS tess_fbx)
