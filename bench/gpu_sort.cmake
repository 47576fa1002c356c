tess_bench(gpu_sort gpu LIBS tess_fwd)
