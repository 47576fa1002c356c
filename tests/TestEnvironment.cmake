# Read by ctest (TEST_INCLUDE_FILES of tests/): the environment every test
# starts with. A variable already set is kept, so the suite can be run with
# the build's translated effects on purpose.
if(NOT DEFINED ENV{TESSARINE_SHIPPED_EFFECTS})
    set(ENV{TESSARINE_SHIPPED_EFFECTS} off)
endif()
