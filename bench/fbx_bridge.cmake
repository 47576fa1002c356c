if(NOT TARGET PkgConfig::ASSIMP)
    pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
endif()
tess_bench(fbx_bridge scenes TEST_PATHS LIBS tess_resource tess_fbxbridge PkgConfig::ASSIMP)
