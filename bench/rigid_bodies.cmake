tess_bench(rigid_bodies TEST_PATHS LIBS tess_fwd)
