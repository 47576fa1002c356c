tess_bench(effect_compile gpu LIBS tess_platform_gpu)
