tess_bench(vision_ops LIBS tess_fwd)
