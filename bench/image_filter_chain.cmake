tess_bench(image_filter_chain LIBS tess_fwd)
