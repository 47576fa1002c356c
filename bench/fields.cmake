tess_bench(fields LIBS tess_fwd)
