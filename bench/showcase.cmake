# The showcase's frame time is a script (bench/showcase.py); bench_showcase
# runs it on the packed showcase.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/bench_showcase
     CONTENT "#!/bin/sh\nexec python3 '${CMAKE_CURRENT_SOURCE_DIR}/showcase.py' --program '${CMAKE_BINARY_DIR}/bin/tessarine-showcase' \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
