tess_bench(stylise_chain LIBS tess_fwd)
