tess_fuzz(fbx_container_ascii LIBS tess_fbx)
