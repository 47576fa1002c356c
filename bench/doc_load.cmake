tess_bench(doc_load core LIBS tess_fxbase)
