tess_bench(doc_load LIBS tess_fxbase)
