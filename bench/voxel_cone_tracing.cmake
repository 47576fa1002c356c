tess_bench(voxel_cone_tracing LIBS tess_fwd)
