tess_bench(water LIBS tess_fwd)
