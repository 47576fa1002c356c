tess_bench(fbx_scene_check LIBS tess_fbx)
