tess_bench(point_based_gi LIBS tess_fwd)
