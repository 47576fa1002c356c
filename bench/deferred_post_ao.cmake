tess_bench(deferred_post_ao LIBS tess_fwd)
target_compile_definitions(bench_deferred_post_ao PRIVATE TESS_BENCH_SHADER_DIR="${CMAKE_CURRENT_SOURCE_DIR}/shaders")
