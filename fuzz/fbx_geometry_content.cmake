tess_fuzz(fbx_geometry_content LIBS tess_fbx)
