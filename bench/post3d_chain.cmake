# The post-effect chain against ffmpeg's CPU chain is a script
# (bench/post3d_chain.py); bench_post3d_chain runs it on the built player.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/bench_post3d_chain
     CONTENT "#!/bin/sh\nexec python3 '${CMAKE_CURRENT_SOURCE_DIR}/post3d_chain.py' --player '$<TARGET_FILE:tessarine-player>' \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
