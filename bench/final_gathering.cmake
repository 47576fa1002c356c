# The final-gathering and glass-shading frames are a script
# (bench/final_gathering.py); bench_final_gathering runs it on the built player.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/bench_final_gathering
     CONTENT "#!/bin/sh\nexec python3 '${CMAKE_CURRENT_SOURCE_DIR}/final_gathering.py' --player '$<TARGET_FILE:tessarine-player>' --data '${CMAKE_SOURCE_DIR}/tests/data/player/postfx3d' \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
