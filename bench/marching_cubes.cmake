tess_bench(marching_cubes LIBS tess_fwd)
target_compile_definitions(bench_marching_cubes PRIVATE TESS_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
