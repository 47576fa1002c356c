tess_bench(c4d_ies LIBS tess_c4dfile)
