tess_bench(c4d_hyperfile LIBS tess_c4dfile)
