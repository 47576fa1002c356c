tess_bench(envelopes LIBS tess_core)
target_include_directories(bench_envelopes PRIVATE ${CMAKE_SOURCE_DIR}/tests)
