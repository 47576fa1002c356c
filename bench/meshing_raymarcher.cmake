tess_bench(meshing_raymarcher TEST_PATHS LIBS tess_fwd)
