tess_bench(panorama_frame LIBS tess_fwd)
