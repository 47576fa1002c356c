tess_bench(graph_chain core TEST_PATHS LIBS tess_fxbase GTest::gtest)
