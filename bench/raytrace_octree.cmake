tess_bench(raytrace_octree LIBS tess_fwd)
target_compile_definitions(bench_raytrace_octree PRIVATE TESS_BENCH_SHADER_DIR="${CMAKE_CURRENT_SOURCE_DIR}/shaders")
