tess_bench(c4d_bitmaps scenes LIBS tess_c4dfile PkgConfig::JPEG)
