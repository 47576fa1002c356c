tess_bench(fields gpu LIBS tess_fwd)
