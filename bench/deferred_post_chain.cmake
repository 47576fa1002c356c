tess_bench(deferred_post_chain TEST_PATHS LIBS tess_fwd)
