tess_bench(frame_capture LIBS tess_fwd)
