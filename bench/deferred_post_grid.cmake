tess_bench(deferred_post_grid gpu TEST_PATHS LIBS tess_fwd)
