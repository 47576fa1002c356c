pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
tess_bench(xml_parse core LIBS tess_core PkgConfig::TINYXML PkgConfig::LIBXML2)
