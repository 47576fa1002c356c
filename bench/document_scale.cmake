tess_bench(document_scale TEST_PATHS LIBS tess_player)
