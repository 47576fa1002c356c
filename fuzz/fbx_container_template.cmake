tess_fuzz(fbx_container_template LIBS tess_fbx)
