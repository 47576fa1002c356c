tess_bench(gpu_draws gpu LIBS tess_platform_gpu)
