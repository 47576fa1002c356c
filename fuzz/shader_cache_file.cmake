tess_fuzz(shader_cache_file LIBS tess_d3d11)
