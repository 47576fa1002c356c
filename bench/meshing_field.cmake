tess_bench(meshing_field TEST_PATHS LIBS tess_fwd)
