tess_bench(deferred_lighting LIBS tess_fwd)
