tess_bench(cloner_frame gpu LIBS tess_fwd)
