tess_bench(particles TEST_PATHS LIBS tess_fwd)
