tess_bench(panorama_frame gpu LIBS tess_fwd)
