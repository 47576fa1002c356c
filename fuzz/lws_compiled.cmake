tess_fuzz(lws_compiled LIBS tess_resource)
