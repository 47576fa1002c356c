# Only the command line's two classes and the log.
tess_fuzz(command_line LIBS tess_core)
target_sources(fuzz_command_line PRIVATE
    ${CMAKE_SOURCE_DIR}/src/player/ArgumentVector.cpp ${CMAKE_SOURCE_DIR}/src/player/CommandLine.cpp)
target_include_directories(fuzz_command_line PRIVATE ${CMAKE_SOURCE_DIR}/src)
# CommandLine.cpp prints the project's version for --version.
target_compile_definitions(fuzz_command_line PRIVATE "TESS_VERSION=\"${PROJECT_VERSION}\"")
