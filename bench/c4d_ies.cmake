tess_bench(c4d_ies scenes LIBS tess_c4dfile)
