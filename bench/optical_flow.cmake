tess_bench(optical_flow gpu TEST_PATHS LIBS tess_fwd)
