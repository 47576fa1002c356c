tess_bench(meshing_field gpu TEST_PATHS LIBS tess_fwd)
