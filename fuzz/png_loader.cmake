tess_fuzz(png_loader LIBS tess_core)
