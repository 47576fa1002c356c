tess_bench(envelopes LIBS tess_core)
