find_package(embree 3 QUIET)
tess_bench(raytrace_hierarchy LIBS tess_fwd)
target_compile_definitions(bench_raytrace_hierarchy PRIVATE
    TESS_HIERARCHY_RAYS_FX="${PROJECT_SOURCE_DIR}/tests/data/fwd/raytrace/hierarchy-rays.fx")
if(embree_FOUND)
    target_link_libraries(bench_raytrace_hierarchy PRIVATE embree)
    target_compile_definitions(bench_raytrace_hierarchy PRIVATE TESS_BENCH_EMBREE=1)
endif()
