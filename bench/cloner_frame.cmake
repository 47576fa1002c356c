tess_bench(cloner_frame LIBS tess_fwd)
