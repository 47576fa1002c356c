tess_bench(gameplay_light_baker gpu LIBS tess_fwd)
