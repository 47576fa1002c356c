tess_bench(colour_blur_chain gpu LIBS tess_fwd)
