tess_fuzz(tga_hdr_readers LIBS tess_d3d11)
