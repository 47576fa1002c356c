if(NOT TARGET PkgConfig::ASSIMP)
    pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
endif()
tess_bench(collada scenes TEST_PATHS LIBS tess_fbxbridge tess_fbx PkgConfig::ASSIMP)
