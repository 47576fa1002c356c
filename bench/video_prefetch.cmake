tess_bench(video_prefetch gpu LIBS tess_video)
