if(NOT TARGET PkgConfig::ASSIMP)
    pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
endif()
tess_bench(fbx_read scenes TEST_PATHS LIBS tess_fbx PkgConfig::ASSIMP)
