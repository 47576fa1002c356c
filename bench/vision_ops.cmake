tess_bench(vision_ops gpu LIBS tess_fwd)
