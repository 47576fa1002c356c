tess_bench(stylise_chain gpu LIBS tess_fwd)
