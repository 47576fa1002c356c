tess_fuzz(xml_document LIBS tess_core)
