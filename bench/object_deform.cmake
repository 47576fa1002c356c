tess_bench(object_deform LIBS tess_fwd)
target_include_directories(bench_object_deform PRIVATE ${PROJECT_SOURCE_DIR}/tests/fwd)
