tess_bench(optical_flow TEST_PATHS LIBS tess_fwd)
