tess_bench(c4d_import LIBS tess_resource)
