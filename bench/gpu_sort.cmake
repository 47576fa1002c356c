tess_bench(gpu_sort LIBS tess_fwd)
