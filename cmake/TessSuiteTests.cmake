# The parts both suite scripts share, for <target> run in <working dir>:
#   <props var>   the extra test properties, each bracket-quoted;
#   <listing var> the script's start, listing the program's tests into
#                 `listing` (a program that cannot list them becomes the
#                 failing entry <target>_<missing suffix>);
#   <naming var>  the lines that name a suite's entry `name`: every program's
#                 list is read into one scope, so a suite name another
#                 program has already used takes its program's name along.
function(tess_suite_script_parts target workdir missing props_var listing_var naming_var)
    set(props "")
    foreach(p IN LISTS ARGN)
        string(APPEND props " [==[${p}]==]")
    endforeach()
    set(${props_var} "${props}" PARENT_SCOPE)
    set(${listing_var} "execute_process(COMMAND [==[$<TARGET_FILE:${target}>]==] --gtest_list_tests
    WORKING_DIRECTORY [==[${workdir}]==] OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    add_test([==[${target}_${missing}]==] [==[${target}_${missing}]==])
    return()
endif()
" PARENT_SCOPE)
    set(${naming_var} "    set(name \"\${suite}.*\")
    list(FIND tess_unit_suites_seen \"\${suite}\" seen)
    if(NOT seen EQUAL -1)
        set(name \"\${suite}.* (${target})\")
    endif()
    list(APPEND tess_unit_suites_seen \"\${suite}\")
" PARENT_SCOPE)
endfunction()

# Unit tests registered one ctest entry per GoogleTest suite: a test
# program costs a few tenths of a second of CPU to start (its libraries'
# relocations), far more than most unit tests take, so a suite's tests share
# one start. The suites are listed when ctest runs, as gtest_discover_tests
# does; a suite whose name holds "Peer", "Gpu" or "Window" is left to the
# per-test entries of those labels.
#
# tess_add_unit_suites(<target> <working dir> <property>...)
function(tess_add_unit_suites target workdir)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unit_suites.cmake)
    tess_suite_script_parts(${target} ${workdir} NOT_LISTED props listing naming ${ARGN})
    file(GENERATE OUTPUT ${include_file} CONTENT
"${listing}string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
foreach(line IN LISTS lines)
    if(line MATCHES \"^([^ #][^ ]*)\\\\.( .*)?$\")
        set(suite \"\${CMAKE_MATCH_1}\")
        if(suite MATCHES \"Peer|Gpu|Window\" OR suite MATCHES \"^DISABLED_\" OR suite MATCHES \"^Running main\")
            continue()
        endif()
${naming}        add_test(\"\${name}\" [==[$<TARGET_FILE:${target}>]==] \"--gtest_filter=\${suite}.*\")
        set_tests_properties(\"\${name}\" PROPERTIES WORKING_DIRECTORY [==[${workdir}]==] LABELS unit${props})
    endif()
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# GPU and peer suites, one ctest entry per suite as well: most of their tests
# take a tenth of a second or two, and each process of its own pays the
# program's start and the GL driver's (some 0.05 to 0.1 s of CPU) again. A
# suite keeps one entry per test when one of its tests is listed in
# tests/long-tests.txt (so that ctest spreads a long suite over the cores and
# starts its long tests first) or in tests/own-process-suites.txt (suites
# whose tests need a process each); tess_split_suites gives those.
#
# tess_split_suites(<gpu var> <peer var>)
#   The gtest filters ("A.*:B.*") of the GPU suites and of the peer suites
#   that keep an entry per test; empty when there are none.
function(tess_split_suites gpu_var peer_var)
    set(gpu "")
    set(peer "")
    foreach(list long-tests.txt own-process-suites.txt)
        set(file ${CMAKE_SOURCE_DIR}/tests/${list})
        if(NOT EXISTS ${file})
            continue()
        endif()
        set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
        file(STRINGS ${file} lines REGEX "^[^#]")
        foreach(line IN LISTS lines)
            # long-tests.txt: seconds, a tab, the name; own-process-suites.txt: a suite a line.
            string(REGEX REPLACE "^[0-9.]+\t" "" name "${line}")
            string(STRIP "${name}" name)
            if(name MATCHES "[.][*]" OR name MATCHES "Window" OR NOT name MATCHES "Peer|Gpu")
                continue()
            endif()
            string(REGEX REPLACE "[.].*$" "" suite "${name}")
            if(suite MATCHES "Peer")
                list(APPEND peer "${suite}.*")
            else()
                list(APPEND gpu "${suite}.*")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES gpu)
    list(REMOVE_DUPLICATES peer)
    string(JOIN ":" gpu ${gpu})
    string(JOIN ":" peer ${peer})
    set(${gpu_var} "${gpu}" PARENT_SCOPE)
    set(${peer_var} "${peer}" PARENT_SCOPE)
endfunction()

# tess_add_device_suites(<target> <working dir> <split gpu filter> <split peer filter> <property>...)
#   An entry per GPU or peer suite of the program that the filters do not
#   name (labelled gpu or peer); suites named "Window" or "SerialPeer", and
#   suites of disabled tests alone, are left to their per-test entries.
function(tess_add_device_suites target workdir split_gpu split_peer)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_device_suites.cmake)
    tess_suite_script_parts(${target} ${workdir} SUITES_NOT_LISTED props listing naming ${ARGN})
    string(REPLACE ":" ";" split "${split_gpu}:${split_peer}")
    file(GENERATE OUTPUT ${include_file} CONTENT
"${listing}set(split [==[${split}]==])
string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
set(suite \"\")
set(suites \"\")
foreach(line IN LISTS lines)
    if(line MATCHES \"^([^ #][^ ]*)\\\\.( .*)?$\")
        set(suite \"\${CMAKE_MATCH_1}\")
        if(NOT suite MATCHES \"Peer|Gpu\" OR suite MATCHES \"Window|SerialPeer|^DISABLED_|^Running main\")
            set(suite \"\")
        endif()
        list(FIND split \"\${suite}.*\" kept)
        if(NOT kept EQUAL -1)
            set(suite \"\")
        endif()
    elseif(suite AND line MATCHES \"^  [^ ]\" AND NOT line MATCHES \"^  DISABLED_\")
        list(APPEND suites \"\${suite}\")
    endif()
endforeach()
list(REMOVE_DUPLICATES suites)
foreach(suite IN LISTS suites)
${naming}    set(label gpu)
    if(suite MATCHES \"Peer\")
        set(label peer)
    endif()
    add_test(\"\${name}\" [==[$<TARGET_FILE:${target}>]==] \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${name}\" PROPERTIES WORKING_DIRECTORY [==[${workdir}]==] LABELS \${label}${props})
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
