tess_bench(fbx_io scenes LIBS tess_fbx tess_platform_os)
