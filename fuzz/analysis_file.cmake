tess_fuzz(analysis_file LIBS tess_core)
