# Helpers shared by every component.
#
# tess_component(<target> DIRS <dir>... [DEPS <lib>...])
#   One static library from every .cpp below the given folders (relative to
#   src/). New sources are picked up without editing any CMakeLists.
#
# tess_tests(<component> DIR <tests dir> LIBS <lib>...)
#   One GoogleTest executable per component. Test suites are labelled by name,
#   each test registered once: suites whose name contains "Window" get the
#   label "window" (Xvfb), else "Peer" the label "peer" (they run a Debian
#   tool, on the GPU too when the name also says "Gpu"), else "Gpu" the label
#   "gpu" (EGL and llvmpipe); all others are "unit". Test code is compiled without
#   optimisation: it is three quarters of the build and runs briefly, while
#   the engine code it calls keeps the build type's flags.
#
# Layering: a component's include root is a folder of symbolic links in the
# build tree (include/<target>/), one per source folder it owns. Its own
# sources and everything linking it see that root; nothing else does, so a
# component can include only its own headers and those of the components it
# links, and a header from a higher layer is a compile error.
#
# Warnings: TESS_WARNINGS everywhere; with TESS_WERROR they are errors in
# every component except those named in TESS_WERROR_EXCEPT. TESS_WERROR is on
# by default in the everyday GCC build (make test, CI); sanitizer and fuzz
# builds warn only, as their instrumentation brings warnings of its own.

set(TESS_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wimplicit-fallthrough -Wundef)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT TESS_SANITIZE AND NOT TESS_FUZZ)
    option(TESS_WERROR "Treat warnings as errors" ON)
else()
    option(TESS_WERROR "Treat warnings as errors" OFF)
endif()
set(TESS_WERROR_EXCEPT "" CACHE STRING "Components still built without -Werror")

# tess_warnings(<target> <component>)
function(tess_warnings target component)
    target_compile_options(${target} PRIVATE ${TESS_WARNINGS})
    if(TESS_WERROR AND NOT component IN_LIST TESS_WERROR_EXCEPT)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

function(tess_include_root target)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    foreach(dir ${ARGN})
        get_filename_component(parent ${root}/${dir} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${dir} ${root}/${dir} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()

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
    tess_include_root(${target} ${ARG_DIRS})
    tess_warnings(${target} ${target})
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
    # The component's own test-support headers, by name from its family folders.
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${ARG_DIR})
    tess_warnings(${exe} ${exe})
    target_compile_options(${exe} PRIVATE -O0)
    target_compile_definitions(${exe} PRIVATE
        TESS_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
        TESS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set(props WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    gtest_discover_tests(${exe} TEST_FILTER "-*Peer*.*:*Gpu*.*:*Window*.*" PROPERTIES LABELS unit ${props})
    gtest_discover_tests(${exe} TEST_FILTER "*Peer*.*-*Window*.*" PROPERTIES LABELS peer ${props})
    gtest_discover_tests(${exe} TEST_FILTER "*Gpu*.*-*Peer*.*:*Window*.*" PROPERTIES LABELS gpu ${props})
    gtest_discover_tests(${exe} TEST_FILTER "*Window*.*" PROPERTIES LABELS window ${props})
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/TessEmbedEffects.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TessSourceTag.cmake)
