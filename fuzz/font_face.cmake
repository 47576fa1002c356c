tess_fuzz(font_face LIBS tess_core)
