tess_bench(gpu_benchmark gpu LIBS tess_fwd)
