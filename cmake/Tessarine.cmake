# Helpers shared by every component.
#
# tess_component(<target> DIRS <dir>... [DEPS <lib>...])
#   One static library from every .cpp below the given folders (relative to
#   src/). New sources are picked up without editing any CMakeLists.
#
# tess_tests(<component> DIR <tests dir> LIBS <lib>...)
#   One GoogleTest executable per component. Test suites are labelled by name:
#   suites whose name contains "Peer" get the label "peer" (they run a Debian
#   tool), "Gpu" the label "gpu" (EGL and llvmpipe), "Window" the label
#   "window" (Xvfb); all others are "unit".

set(TESS_WARNINGS -Wall -Wextra)

function(tess_component target)
    cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
    set(sources)
    foreach(dir ${ARG_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.c)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        # A component whose first sources are still to come.
        set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        file(WRITE ${placeholder} "// ${target} has no sources yet\n")
        set(sources ${placeholder})
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${TESS_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

function(tess_tests component)
    cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(exe ${component}_tests)
    add_executable(${exe} ${sources})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_compile_options(${exe} PRIVATE ${TESS_WARNINGS})
    target_compile_definitions(${exe} PRIVATE
        TESS_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
        TESS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set(props WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${exe} TEST_FILTER "-*Peer*.*:*Gpu*.*:*Window*.*" PROPERTIES LABELS unit ${props})
    gtest_discover_tests(${exe} TEST_FILTER "*Peer*.*" PROPERTIES LABELS peer ${props})
    gtest_discover_tests(${exe} TEST_FILTER "*Gpu*.*" PROPERTIES LABELS gpu ${props})
    gtest_discover_tests(${exe} TEST_FILTER "*Window*.*" PROPERTIES LABELS window ${props})
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/TessEmbedEffects.cmake)
