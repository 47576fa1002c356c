tess_fuzz(fbx_shader_includes LIBS tess_fbx)
