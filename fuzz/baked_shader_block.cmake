tess_fuzz(baked_shader_block LIBS tess_fwdfx)
