pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
tess_bench(fft core LIBS tess_core PkgConfig::FFTW3F)
