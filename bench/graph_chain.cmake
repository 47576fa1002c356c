tess_bench(graph_chain TEST_PATHS LIBS tess_fxbase GTest::gtest)
