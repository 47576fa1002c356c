tess_bench(warp_chain LIBS tess_fwd)
