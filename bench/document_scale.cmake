tess_bench(document_scale LIBS tess_player)
