tess_bench(draw_context LIBS tess_d3d11)
