tess_bench(meshing_raymarcher gpu TEST_PATHS LIBS tess_fwd)
