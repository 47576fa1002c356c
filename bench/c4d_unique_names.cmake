tess_bench(c4d_unique_names scenes LIBS tess_c4d)
