tess_bench(raytrace_octree gpu TEST_PATHS LIBS tess_fwd)
