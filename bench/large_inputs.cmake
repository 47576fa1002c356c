tess_bench(large_inputs LIBS tess_fwd)
