tess_bench(marching_cubes TEST_PATHS LIBS tess_fwd)
