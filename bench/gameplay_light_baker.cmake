tess_bench(gameplay_light_baker LIBS tess_fwd)
