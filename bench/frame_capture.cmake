tess_bench(frame_capture gpu LIBS tess_fwd)
