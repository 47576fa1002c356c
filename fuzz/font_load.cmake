tess_fuzz(font_load LIBS tess_core)
