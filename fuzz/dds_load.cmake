tess_fuzz(dds_load LIBS tess_platform_gpu)
