tess_bench(raytrace_octree TEST_PATHS LIBS tess_fwd)
