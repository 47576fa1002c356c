tess_bench(deferred_post_ao TEST_PATHS LIBS tess_fwd)
