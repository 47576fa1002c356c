tess_bench(deferred_post_ao LIBS tess_fwd)
