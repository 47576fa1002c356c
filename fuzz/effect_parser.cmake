tess_fuzz(effect_parser LIBS tess_platform_gpu)
