tess_bench(render_frame LIBS tess_fwd)
