tess_bench(particles gpu TEST_PATHS LIBS tess_fwd)
