tess_bench(envelopes core LIBS tess_core)
target_include_directories(bench_envelopes_objects PRIVATE ${CMAKE_SOURCE_DIR}/tests)
