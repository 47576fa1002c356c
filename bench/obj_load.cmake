pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
tess_bench(obj_load scenes LIBS tess_resource PkgConfig::ASSIMP)
