tess_bench(optical_flow LIBS tess_fwd)
target_compile_definitions(bench_optical_flow PRIVATE TESS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
