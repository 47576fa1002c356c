tess_fuzz(web_request LIBS tess_core)
