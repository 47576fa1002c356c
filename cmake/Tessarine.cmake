# Helpers shared by every component.
#
# tess_component(<target> [OBJECT] DIRS <dir>... [DEPS <lib>...])
#   One static library from every .cpp below the given folders (relative to
#   src/). New sources are picked up without editing any CMakeLists. With
#   OBJECT the sources are compiled, with the include root of their own, into
#   an object library that a larger library archives (see tess_rooms).
#
# tess_rooms(<target> ROOMS <room>...)
#   One static library made of the objects of the given object libraries (the
#   rooms, lowest first, each a tess_component OBJECT whose DEPS name the
#   rooms below it). Each room sees only its own headers and those of the
#   rooms it depends on; whatever links <target> sees them all. The objects
#   form one archive, so a lower room may still call what a higher one
#   defines through a declaration it owns (a registration hook).
#
# tess_tests(<component> DIR <tests dir> LIBS <lib>...)
#   One GoogleTest executable per component. Test suites are labelled by name,
#   each test registered once: suites whose name contains "Window" get the
#   label "window" (Xvfb), else "Peer" the label "peer" (they run a Debian
#   tool, on the GPU too when the name also says "Gpu"), else "Gpu" the label
#   "gpu" (EGL and llvmpipe); all others are "unit". Test code is compiled without
#   optimisation, and in batches (see tess_test_batches): it runs briefly,
#   while the engine code it calls keeps the build type's flags.
#
# tess_test_paths(<folder> [<key>=<value>...])
#   Writes <folder>/test-paths.txt, where the test or benchmark programs built
#   into that folder look up, at run time, the checkout's folders and the
#   programs they run (tests/support/TestPaths.h): TESS_SOURCE_DIR and
#   TESS_TEST_DATA_DIR, TESS_CORPUS_DIR (the setting of that name: the
#   corpus of files other programs wrote), then the given lines ($<TARGET_FILE:...> allowed).
#   No such path is compiled into a test, so its objects are the same in
#   every checkout and ccache shares them across clones.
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

set(TESS_CORPUS_DIR "${CMAKE_SOURCE_DIR}/../shared/corpus" CACHE PATH
    "The corpus of model files other programs wrote, read by the tests that need it (skipped when absent)")

function(tess_test_paths folder)
    set(text "TESS_SOURCE_DIR=${CMAKE_SOURCE_DIR}\nTESS_TEST_DATA_DIR=${CMAKE_SOURCE_DIR}/tests/data\n")
    string(APPEND text "TESS_CORPUS_DIR=${TESS_CORPUS_DIR}\n")
    foreach(line ${ARGN})
        string(APPEND text "${line}\n")
    endforeach()
    file(GENERATE OUTPUT ${folder}/test-paths.txt CONTENT "${text}")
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
    cmake_parse_arguments(ARG "OBJECT" "" "DIRS;DEPS" ${ARGN})
    set(sources)
    foreach(dir ${ARG_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.c)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        # A component whose first sources are still to come.
        set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        file(CONFIGURE OUTPUT ${placeholder} CONTENT "// ${target} has no sources yet\n")
        set(sources ${placeholder})
    endif()
    if(ARG_OBJECT)
        add_library(${target} OBJECT ${sources})
    else()
        add_library(${target} STATIC ${sources})
    endif()
    tess_include_root(${target} ${ARG_DIRS})
    tess_warnings(${target} ${target})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

function(tess_rooms target)
    cmake_parse_arguments(ARG "" "" "ROOMS" ${ARGN})
    set(objects)
    foreach(room ${ARG_ROOMS})
        list(APPEND objects $<TARGET_OBJECTS:${room}>)
    endforeach()
    add_library(${target} STATIC ${objects})
    # INTERFACE: the rooms' include roots and libraries reach the callers; their
    # objects are in the archive once, through the sources above.
    target_link_libraries(${target} INTERFACE ${ARG_ROOMS})
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
    # Each room's object files, for scripts/rooms --objects (its symbol check).
    set(listing "")
    foreach(room ${ARG_ROOMS})
        string(APPEND listing "${room} $<TARGET_OBJECTS:${room}>\n")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/rooms/${target}-objects.txt CONTENT "${listing}")
    # Every room compiles in batches (tess_unity reads the list).
    set_property(GLOBAL APPEND PROPERTY TESS_ROOMS ${ARG_ROOMS})
endfunction()

# Test sources are compiled in batches: each batch is one generated file that
# includes up to TESS_TEST_BATCH test files of one folder, so the test
# framework's and the STL's headers are parsed once per batch, not once per
# file (most of a test file's compile time). Helpers in a test file's anonymous
# namespace therefore must not clash with those of the other files of its
# folder. The batch files name their sources relative to tests/, so they are
# the same text in every checkout and ccache shares them. With
# TESS_TEST_BATCH=1 every test file is compiled alone.
set(TESS_TEST_BATCH 16 CACHE STRING "Test files of one folder compiled together (1: each alone)")

# tess_write_batches(<batches var> <alone var> <batch dir> <most> <name root>
#                    <include root> <what> <singles alone> <source>...)
# Groups the sources by folder and writes each folder's into batch files of
# even size (at most <most> sources: 9 with 8 make 5 and 4), each including
# its sources relative to <include root> and named after the folder relative
# to <name root> ("top" for the root itself); batch files of an earlier
# configuration are removed. With <singles alone> a folder of one source gets
# no batch: the source goes into <alone var>.
function(tess_write_batches batches_out alone_out batch_dir most name_root include_root what singles_alone)
    set(sources ${ARGN})
    set(folders)
    foreach(source ${sources})
        get_filename_component(folder ${source} DIRECTORY)
        list(APPEND folders ${folder})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(result)
    set(alone)
    foreach(folder ${folders})
        set(files)
        foreach(source ${sources})
            get_filename_component(source_folder ${source} DIRECTORY)
            if(source_folder STREQUAL folder)
                list(APPEND files ${source})
            endif()
        endforeach()
        list(LENGTH files count)
        if(singles_alone AND count EQUAL 1)
            list(APPEND alone ${files})
            continue()
        endif()
        math(EXPR batches "(${count} + ${most} - 1) / ${most}")
        math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
        file(RELATIVE_PATH folder_name ${name_root} ${folder})
        if(NOT folder_name)
            set(folder_name top)
        endif()
        string(REPLACE "/" "_" folder_name ${folder_name})
        list(GET files -1 last)
        set(index 0)
        set(text "")
        set(n 0)
        foreach(file ${files})
            file(RELATIVE_PATH relative ${include_root} ${file})
            string(APPEND text "#include \"${relative}\"\n")
            math(EXPR n "${n} + 1")
            if(n EQUAL size OR file STREQUAL last)
                set(batch ${batch_dir}/${folder_name}_${index}.cpp)
                file(CONFIGURE OUTPUT ${batch} CONTENT "// Generated by ${what}.\n${text}" @ONLY)
                list(APPEND result ${batch})
                math(EXPR index "${index} + 1")
                set(text "")
                set(n 0)
            endif()
        endforeach()
    endforeach()
    # Batches of an earlier configuration.
    file(GLOB stale ${batch_dir}/*.cpp)
    foreach(file ${stale})
        if(NOT file IN_LIST result)
            file(REMOVE ${file})
        endif()
    endforeach()
    set(${batches_out} ${result} PARENT_SCOPE)
    set(${alone_out} ${alone} PARENT_SCOPE)
endfunction()

function(tess_test_batches out component dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(SORT sources)
    if(TESS_TEST_BATCH LESS_EQUAL 1 OR NOT sources)
        set(${out} ${sources} PARENT_SCOPE)
        return()
    endif()
    tess_write_batches(result alone ${CMAKE_CURRENT_BINARY_DIR}/batches/${component} ${TESS_TEST_BATCH} ${dir}
                       ${CMAKE_SOURCE_DIR}/tests "tess_tests: one compiler run for these test files" FALSE ${sources})
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# The tests' shader cache folder. By default the user's cache, as ccache's:
# a fresh clone (CI's) then reads the effects that earlier runs of any checkout
# compiled, instead of compiling each again. Entries are checked against the
# preprocessed effect text and the compiler's version, and the folder name
# carries the compiler's source tag, so checkouts of other versions share it
# safely; several test programs and players may write it at once.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(tess_user_cache "$ENV{XDG_CACHE_HOME}")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
    set(tess_user_cache "$ENV{HOME}/.cache")
endif()
if(tess_user_cache)
    set(tess_test_shader_cache_default "${tess_user_cache}/tessarine/test-shaders")
else()
    set(tess_test_shader_cache_default "${CMAKE_BINARY_DIR}/shader-cache")
endif()
set(TESS_TEST_SHADER_CACHE "${tess_test_shader_cache_default}" CACHE PATH "The shader cache folder of the tests")

# Test and benchmark code carries line tables and function names only (-g1):
# backtraces in gdb and sanitizer reports still name every frame and line,
# at a fraction of full debug information's compile time and object size.
# The engine code they call keeps the build type's full debug information.
# Empty: the build type's flags alone.
set(TESS_TEST_DEBUG_FLAGS -g1 CACHE STRING "Debug information flags of test and benchmark code (empty: the build type's)")
set(TESS_TEST_DEBUG_INFO $<$<CONFIG:RelWithDebInfo,Debug>:${TESS_TEST_DEBUG_FLAGS}>)

# GoogleTest and the standard headers the tests use most are compiled once,
# into one precompiled header that every batch of every test program reads
# first (tess_test_pch below): those headers are most of a
# batch's parse at -O0. The engine's headers stay out of it, so a test still
# sees only what its component links, and a test file that forgets an
# include of the engine still fails to compile. ccache caches the
# precompiled header like an object (its text names no folder of the
# checkout), and the batches that read it with CCACHE_SLOPPINESS
# pch_defines,time_macros (set by the compiler launcher of the top
# CMakeLists.txt and by the Makefile), so clones share both. OFF: every
# batch parses them itself.
option(TESS_TEST_PCH "Precompile GoogleTest and the common standard headers once for the test programs" ON)
set(TESS_TEST_PCH_HEADERS
    <gtest/gtest.h> <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <set> <sstream> <string> <vector>)

# tess_test_pch(): the test programs' one precompiled header, made by the
# object library tess_test_pch with the flags every test program compiles
# with (the test code's -O0 and debug flags; position-independent as an
# executable's code, -fPIE), read by each program (REUSE_FROM) instead of
# each compiling the same header (some 4 s and 106 MB each). A program whose
# flags made it unusable fails to compile (-Winvalid-pch with -Werror).
function(tess_test_pch)
    if(TARGET tess_test_pch)
        return()
    endif()
    set(source ${CMAKE_BINARY_DIR}/pch/tess_test_pch.cpp)
    # Written only when its text changes: a new time stamp would rebuild the header at every configure.
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the test programs' precompiled header.\n")
    add_library(tess_test_pch OBJECT ${source})
    set_target_properties(tess_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_link_libraries(tess_test_pch PRIVATE GTest::gtest GTest::gmock)
    tess_warnings(tess_test_pch tess_test_pch)
    target_compile_options(tess_test_pch PRIVATE -O0 ${TESS_TEST_DEBUG_INFO} -pthread
                           $<$<BOOL:${CMAKE_POSITION_INDEPENDENT_CODE}>:-fPIE>)
    if(TESS_TEST_BATCH GREATER 1)
        target_compile_options(tess_test_pch PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    target_precompile_headers(tess_test_pch PRIVATE ${TESS_TEST_PCH_HEADERS})
endfunction()

function(tess_tests component)
    cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
    tess_test_batches(sources ${component} ${ARG_DIR})
    if(NOT sources)
        return()
    endif()
    set(exe ${component}_tests)
    add_executable(${exe} ${sources})
    # The component's shared test helpers sit at the top of its test folder,
    # its tests in family folders below it: both find the helpers by name.
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${ARG_DIR})
    tess_warnings(${exe} ${exe})
    target_compile_options(${exe} PRIVATE -O0 ${TESS_TEST_DEBUG_INFO})
    if(TESS_TEST_BATCH GREATER 1)
        # A test file's fixtures live in its anonymous namespace; included
        # into a batch, GCC would take the file for a header and warn.
        target_compile_options(${exe} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(TESS_TEST_PCH)
        tess_test_pch()
        # -pthread (_REENTRANT, which the standard headers read) as the header
        # was made with: some programs have it from the libraries they link.
        target_compile_options(${exe} PRIVATE -pthread)
        target_precompile_headers(${exe} REUSE_FROM tess_test_pch)
    endif()
    # Every test, and every player a test starts, shares one shader cache
    # folder (TESS_TEST_SHADER_CACHE): an effect compiled once in the suite is
    # read back everywhere else. Tests about compiling use a folder of their
    # own.
    set(env ENVIRONMENT TESSARINE_SHADER_CACHE=${TESS_TEST_SHADER_CACHE})
    # llvmpipe rasterises on the calling thread: ctest's own parallelism
    # already fills the cores, and a pool of rasteriser threads in every
    # test and player (one per core each) only adds switching and waiting.
    list(APPEND env ENVIRONMENT_MODIFICATION LP_NUM_THREADS=set:0)
    set(props WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    tess_add_unit_suites(${exe} ${CMAKE_CURRENT_BINARY_DIR} ${env})
    # GPU and peer suites run one process each, but for those that keep an
    # entry per test (tess_add_device_suites).
    tess_split_suites(split_gpu split_peer)
    tess_add_device_suites(${exe} ${CMAKE_CURRENT_BINARY_DIR} "${split_gpu}" "${split_peer}" ${env})
    if(split_peer)
        gtest_discover_tests(${exe} TEST_FILTER "${split_peer}-*Window*.*:*SerialPeer*.*" PROPERTIES LABELS peer ${env}
                             ${props})
    endif()
    # Peer tests whose peer a busy machine starves (a JACK server that then
    # refuses clients) carry "SerialPeer" in their suite name and run alone.
    gtest_discover_tests(${exe} TEST_FILTER "*SerialPeer*.*-*Window*.*" PROPERTIES LABELS peer RUN_SERIAL TRUE ${env} ${props})
    if(split_gpu)
        gtest_discover_tests(${exe} TEST_FILTER "${split_gpu}-*Peer*.*:*Window*.*" PROPERTIES LABELS gpu ${env} ${props})
    endif()
    gtest_discover_tests(${exe} TEST_FILTER "*Window*.*" PROPERTIES LABELS window ${env} ${props})
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/TessEmbedEffects.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TessSuiteTests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TessSourceTag.cmake)

# Unity builds of the large components: tess_unity(<target>...) replaces each
# target's sources by generated files that include up to TESS_UNITY_BATCH
# sources of one folder each, so the headers those share (the STL, the
# component's own) are parsed and their inline code compiled once per batch
# rather than once per file. A batch names its sources relative to src/,
# found through the component's own include root, so its text is the same in
# every checkout (ccache shares it across clones) and it sees no header the
# component could not include anyway. Sources with options of their own
# (definitions, flags, include folders) and generated sources are compiled
# alone, as is any source marked SKIP_UNITY_BUILD_INCLUSION. Names local to
# a file (static functions, anonymous namespaces) must therefore differ
# from those of the other files of its folder. With TESS_UNITY_BATCH=1
# every source is compiled alone, as the component's own CMake lists it.
set(TESS_UNITY_BATCH 8 CACHE STRING "Sources of one folder compiled together in the large components (1: each alone)")

# The standard headers nearly every batch of the engine parses (through the
# engine's own headers: <string> alone is some 0.6 MB of text in C++20) are
# compiled once into a precompiled header that each batch of the large
# components reads first, as the test programs do (tess_engine_pch); at -O2 they were some 0.7 s
# of a batch's 2 to 15 s. Only the standard library goes in: the engine's
# headers stay where the sources include them, so the layering (a component
# sees only the headers of what it links) is the same. Components of fewer
# than TESS_ENGINE_PCH_MIN batches parse them in each batch, where the
# header's own compile (some 2.5 s) would cost more than it spares; sources
# compiled alone (options of their own, generated, C, alone in their folder)
# parse what they include, as before. ccache caches the header and the
# batches that read it (CCACHE_SLOPPINESS pch_defines,time_macros, set by
# the compiler launcher and the Makefile). OFF: every batch parses them.
option(TESS_ENGINE_PCH "Precompile the common standard headers once for each large component" ON)
set(TESS_ENGINE_PCH_MIN 6 CACHE STRING "Batches a component needs for its precompiled header")
set(TESS_ENGINE_PCH_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
    <ostream> <string> <string_view> <tuple> <unordered_map> <vector>)

# tess_engine_pch(): the one precompiled header of the large components,
# made once by the object library tess_engine_pch with the flags they share
# (the build type's, position-independent); every large component reads it
# (REUSE_FROM), rather than each compiling the same header again (some 2.5 s
# and 75 MB each). A component whose flags made the header unusable would
# fail to compile (-Winvalid-pch with -Werror), not silently parse it.
function(tess_engine_pch)
    if(TARGET tess_engine_pch)
        return()
    endif()
    set(source ${CMAKE_BINARY_DIR}/pch/tess_engine_pch.cpp)
    # Written only when its text changes: a new time stamp would rebuild the header at every configure.
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the large components' precompiled header.\n")
    add_library(tess_engine_pch OBJECT ${source})
    tess_warnings(tess_engine_pch tess_engine_pch)
    target_compile_options(tess_engine_pch PRIVATE -pthread)
    set(headers)
    foreach(header ${TESS_ENGINE_PCH_HEADERS})
        list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    target_precompile_headers(tess_engine_pch PRIVATE ${headers})
endfunction()

function(tess_unity)
    if(TESS_UNITY_BATCH LESS_EQUAL 1)
        return()
    endif()
    foreach(target ${ARGN})
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        set(alone)
        set(batched)
        foreach(source ${sources})
            set(own FALSE)
            foreach(property COMPILE_DEFINITIONS COMPILE_FLAGS COMPILE_OPTIONS INCLUDE_DIRECTORIES
                             SKIP_UNITY_BUILD_INCLUSION GENERATED)
                get_source_file_property(value ${source} DIRECTORY ${source_dir} ${property})
                if(value)
                    set(own TRUE)
                endif()
            endforeach()
            if(own OR NOT source MATCHES "\\.cpp$" OR NOT source MATCHES "^${CMAKE_SOURCE_DIR}/src/")
                list(APPEND alone ${source})
            else()
                list(APPEND batched ${source})
            endif()
        endforeach()
        list(SORT batched)
        tess_write_batches(result singles ${CMAKE_BINARY_DIR}/unity/${target} ${TESS_UNITY_BATCH} ${CMAKE_SOURCE_DIR}/src
                           ${CMAKE_SOURCE_DIR}/src "tess_unity: one compiler run for these sources" TRUE ${batched})
        list(APPEND alone ${singles})
        set_target_properties(${target} PROPERTIES SOURCES "${alone};${result}")
        # A source's local types live in its anonymous namespace; included
        # into a batch, GCC would take the source for a header and warn.
        set_source_files_properties(${result} DIRECTORY ${source_dir} PROPERTIES
            COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
        list(LENGTH result batch_count)
        if(TESS_ENGINE_PCH AND batch_count GREATER_EQUAL TESS_ENGINE_PCH_MIN)
            tess_engine_pch()
            # -pthread (_REENTRANT, which the standard headers read) as the
            # header was made with; the components' other definitions (the
            # MIDI library's) are not read by those headers.
            target_compile_options(${target} PRIVATE -pthread)
            target_precompile_headers(${target} REUSE_FROM tess_engine_pch)
            if(alone)
                set_source_files_properties(${alone} DIRECTORY ${source_dir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endif()
    endforeach()
    # The batches of a component no longer built (a room split or renamed)
    # go, so nothing that reads the batch folders finds stale sources.
    file(GLOB folders LIST_DIRECTORIES true ${CMAKE_BINARY_DIR}/unity/*)
    foreach(folder ${folders})
        get_filename_component(name ${folder} NAME)
        if(IS_DIRECTORY ${folder} AND NOT name IN_LIST ARGN)
            file(REMOVE_RECURSE ${folder})
        endif()
    endforeach()
endfunction()
