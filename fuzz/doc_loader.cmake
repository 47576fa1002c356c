tess_fuzz(doc_loader LIBS tess_fxbase)
