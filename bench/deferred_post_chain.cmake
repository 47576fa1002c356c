tess_bench(deferred_post_chain gpu TEST_PATHS LIBS tess_fwd)
