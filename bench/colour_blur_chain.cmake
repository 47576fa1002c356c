tess_bench(colour_blur_chain LIBS tess_fwd)
