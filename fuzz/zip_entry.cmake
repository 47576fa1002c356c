tess_fuzz(zip_entry LIBS tess_core)
