tess_bench(voxel_cone_tracing gpu TEST_PATHS LIBS tess_fwd)
