tess_bench(png_decode core LIBS tess_core PkgConfig::PNG)
