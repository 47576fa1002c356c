tess_fuzz(http_request LIBS tess_core)
