if(NOT TARGET PkgConfig::ASSIMP)
    pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
endif()
tess_bench(motion_read scenes LIBS tess_fbx PkgConfig::ASSIMP)
