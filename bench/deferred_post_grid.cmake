tess_bench(deferred_post_grid TEST_PATHS LIBS tess_fwd)
