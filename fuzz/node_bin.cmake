tess_fuzz(node_bin LIBS tess_fxbase)
