tess_bench(gpu_benchmark LIBS tess_fwd)
