tess_bench(large_inputs gpu LIBS tess_fwd)
