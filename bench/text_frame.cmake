# The solid-text frame is a script (bench/text_frame.py); bench_text_frame
# runs it on the built player (--baseline PLAYER times another build
# alternately).
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/bench_text_frame
     CONTENT "#!/bin/sh\nexec python3 '${CMAKE_CURRENT_SOURCE_DIR}/text_frame.py' --player '$<TARGET_FILE:tessarine-player>' \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Not timed: the benchmark's document plays and shows the text lit.
if(TESS_TESTS)
    add_test(NAME PlayerTextFramePeerGpu.DocumentPlaysLit
             COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/text_frame.py --player $<TARGET_FILE:tessarine-player>
                     --smoke ${CMAKE_CURRENT_BINARY_DIR}/text-frame-smoke)
    set_tests_properties(PlayerTextFramePeerGpu.DocumentPlaysLit PROPERTIES LABELS "peer;gpu")
endif()
