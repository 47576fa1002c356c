tess_bench(gpu_draws LIBS tess_platform_gpu)
