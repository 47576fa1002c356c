tess_bench(png_decode LIBS tess_core PkgConfig::PNG)
