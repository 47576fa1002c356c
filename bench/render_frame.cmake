tess_bench(render_frame gpu LIBS tess_fwd)
