tess_bench(point_based_gi gpu TEST_PATHS LIBS tess_fwd)
