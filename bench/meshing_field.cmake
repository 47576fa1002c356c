tess_bench(meshing_field LIBS tess_fwd)
target_compile_definitions(bench_meshing_field PRIVATE TESS_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
