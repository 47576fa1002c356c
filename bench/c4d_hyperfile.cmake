tess_bench(c4d_hyperfile scenes LIBS tess_c4dfile)
