tess_bench(point_based_gi TEST_PATHS LIBS tess_fwd)
