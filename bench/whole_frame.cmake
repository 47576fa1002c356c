# The whole-frame comparison with f3d is a script (bench/whole_frame.py);
# bench_whole_frame runs it on the built player, so `make bench` runs it with
# the other benchmarks.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/bench_whole_frame
     CONTENT "#!/bin/sh\nexec python3 '${CMAKE_CURRENT_SOURCE_DIR}/whole_frame.py' --player '$<TARGET_FILE:tessarine-player>' \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Not timed: the benchmark's document, with a small model, plays and shows
# the model lit.
if(TESS_TESTS)
    add_test(NAME PlayerWholeFramePeerGpu.DocumentPlaysLit
             COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/whole_frame.py --player $<TARGET_FILE:tessarine-player>
                     --smoke ${CMAKE_CURRENT_BINARY_DIR}/whole-frame-smoke)
    set_tests_properties(PlayerWholeFramePeerGpu.DocumentPlaysLit PROPERTIES LABELS "peer;gpu")
endif()
