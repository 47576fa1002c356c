tess_bench(jpeg_decode core LIBS tess_core PkgConfig::JPEG)
