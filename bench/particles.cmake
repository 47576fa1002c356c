tess_bench(particles LIBS tess_fwd)
target_compile_definitions(bench_particles PRIVATE TESS_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
