tess_fuzz(svg_reader LIBS tess_resource)
