tess_bench(c4d_bitmaps LIBS tess_c4dfile PkgConfig::JPEG)
