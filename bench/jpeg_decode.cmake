tess_bench(jpeg_decode LIBS tess_core PkgConfig::JPEG)
