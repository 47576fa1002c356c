tess_bench(deferred_lighting TEST_PATHS LIBS tess_fwd)
