tess_bench(document_scale gpu TEST_PATHS LIBS tess_player)
