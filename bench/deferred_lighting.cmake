tess_bench(deferred_lighting LIBS tess_fwd)
target_compile_definitions(bench_deferred_lighting PRIVATE TESS_BENCH_SHADER_DIR="${CMAKE_CURRENT_SOURCE_DIR}/shaders")
