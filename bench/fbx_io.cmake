tess_bench(fbx_io LIBS tess_fbx tess_platform_os)
