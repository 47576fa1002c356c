tess_bench(rigid_bodies gpu TEST_PATHS LIBS tess_fwd)
