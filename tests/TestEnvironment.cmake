# Read by ctest (TEST_INCLUDE_FILES of tests/): the environment every test
# starts with. A variable already set is kept, so the suite can be run with
# the build's translated effects on purpose.
if(NOT DEFINED ENV{TESSARINE_SHIPPED_EFFECTS})
    set(ENV{TESSARINE_SHIPPED_EFFECTS} off)
endif()
# The sanitizer build's allocator keeps freed blocks aside for a while (its
# quarantine) to catch their use after the free. It counts a block by the
# size asked for, but llvmpipe's compute programs free 384-byte blocks
# aligned to 4 KiB by the hundred thousand, each of which holds 8 KiB: at
# the default 256 MB one player of the particle shading types grew past
# 7 GB, and players run side by side were killed for memory. A program
# built without the checker ignores the variable.
if(NOT DEFINED ENV{ASAN_OPTIONS})
    set(ENV{ASAN_OPTIONS} quarantine_size_mb=16)
endif()
