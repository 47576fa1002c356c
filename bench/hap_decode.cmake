pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavcodec libavutil)
tess_bench(hap_decode gpu LIBS tess_video PkgConfig::AVCODEC)
