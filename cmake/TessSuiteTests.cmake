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
    set(props "")
    foreach(p IN LISTS ARGN)
        string(APPEND props " [==[${p}]==]")
    endforeach()
    file(GENERATE OUTPUT ${include_file} CONTENT
"execute_process(COMMAND [==[$<TARGET_FILE:${target}>]==] --gtest_list_tests
    WORKING_DIRECTORY [==[${workdir}]==] OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    add_test([==[${target}_NOT_LISTED]==] [==[${target}_NOT_LISTED]==])
    return()
endif()
string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
foreach(line IN LISTS lines)
    if(line MATCHES \"^([^ #][^ ]*)\\\\.( .*)?$\")
        set(suite \"\${CMAKE_MATCH_1}\")
        if(suite MATCHES \"Peer|Gpu|Window\" OR suite MATCHES \"^DISABLED_\" OR suite MATCHES \"^Running main\")
            continue()
        endif()
        # Every test program's list is read into one scope: a suite name
        # another program has already used takes its program's name along.
        set(name \"\${suite}.*\")
        list(FIND tess_unit_suites_seen \"\${suite}\" seen)
        if(NOT seen EQUAL -1)
            set(name \"\${suite}.* (${target})\")
        endif()
        list(APPEND tess_unit_suites_seen \"\${suite}\")
        add_test(\"\${name}\" [==[$<TARGET_FILE:${target}>]==] \"--gtest_filter=\${suite}.*\")
        set_tests_properties(\"\${name}\" PROPERTIES WORKING_DIRECTORY [==[${workdir}]==] LABELS unit${props})
    endif()
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
