tess_bench(deferred_post_ao gpu TEST_PATHS LIBS tess_fwd)
