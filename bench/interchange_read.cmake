if(NOT TARGET PkgConfig::ASSIMP)
    pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
endif()
tess_bench(interchange_read scenes LIBS tess_fbx tess_resource PkgConfig::ASSIMP)
