tess_bench(image_filter_chain gpu LIBS tess_fwd)
