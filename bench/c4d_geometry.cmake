if(NOT TARGET PkgConfig::ASSIMP)
    pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
endif()
tess_bench(c4d_geometry scenes LIBS tess_c4dfile PkgConfig::ASSIMP)
