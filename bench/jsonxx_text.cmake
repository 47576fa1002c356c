tess_bench(jsonxx_text core LIBS tess_fxbase)
