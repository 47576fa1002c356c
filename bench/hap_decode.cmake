pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
tess_bench(hap_decode LIBS tess_video PkgConfig::AVCODEC)
