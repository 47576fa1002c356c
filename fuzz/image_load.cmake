tess_fuzz(image_load LIBS tess_platform_gpu)
