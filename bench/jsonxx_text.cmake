tess_bench(jsonxx_text LIBS tess_fxbase)
