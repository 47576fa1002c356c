tess_bench(warp_chain gpu LIBS tess_fwd)
