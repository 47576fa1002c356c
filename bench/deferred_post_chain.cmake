tess_bench(deferred_post_chain LIBS tess_fwd)
target_compile_definitions(bench_deferred_post_chain PRIVATE TESS_BENCH_SHADER_DIR="${CMAKE_CURRENT_SOURCE_DIR}/shaders")
