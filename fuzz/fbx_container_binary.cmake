tess_fuzz(fbx_container_binary LIBS tess_fbx)
