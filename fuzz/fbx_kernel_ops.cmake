tess_fuzz(fbx_kernel_ops LIBS tess_fbx)
