tess_bench(c4d_import scenes LIBS tess_resource)
