tess_fuzz(fbx_scene_ops LIBS tess_fbx)
