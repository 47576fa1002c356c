tess_bench(fbx_scene_check scenes LIBS tess_fbx)
