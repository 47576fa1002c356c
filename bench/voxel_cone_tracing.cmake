tess_bench(voxel_cone_tracing TEST_PATHS LIBS tess_fwd)
