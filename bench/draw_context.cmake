tess_bench(draw_context gpu LIBS tess_d3d11)
