tess_bench(c4d_unique_names LIBS tess_c4d)
