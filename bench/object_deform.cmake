tess_bench(object_deform gpu LIBS tess_fwd)
target_include_directories(bench_object_deform_objects PRIVATE ${PROJECT_SOURCE_DIR}/tests/fwd)
