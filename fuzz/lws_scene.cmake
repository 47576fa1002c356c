tess_fuzz(lws_scene LIBS tess_resource)
