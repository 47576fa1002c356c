tess_bench(voxel_gi gpu TEST_PATHS LIBS tess_fwd)
