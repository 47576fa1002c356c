tess_fuzz(c4d_import LIBS tess_resource)
