tess_bench(deferred_lighting gpu TEST_PATHS LIBS tess_fwd)
