if(NOT TARGET PkgConfig::ASSIMP)
    pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
endif()
tess_bench(fbx_load_peak scenes LIBS tess_fbxbridge tess_core PkgConfig::ASSIMP)
