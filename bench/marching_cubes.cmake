tess_bench(marching_cubes gpu TEST_PATHS LIBS tess_fwd)
