tess_bench(video_prefetch LIBS tess_video)
