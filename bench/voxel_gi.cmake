tess_bench(voxel_gi LIBS tess_fwd)
