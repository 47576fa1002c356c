tess_bench(voxel_gi TEST_PATHS LIBS tess_fwd)
