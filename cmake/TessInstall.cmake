# `cmake --install build --prefix PREFIX` (or `make install PREFIX=...`):
#   PREFIX/lib/tessarine/      the player, the demo and the showcase (the player with their archives appended),
#                              the encoder and the modules the player loads from beside itself, without debug
#                              information; .debug/ beside them holds it (gdb finds it through each file's
#                              debug link); effects/ the build's translation of the effects they start with
#   PREFIX/bin/                links to the three programs
#   PREFIX/share/man/man1/     tessarine-player(1)
#   PREFIX/share/doc/tessarine/ the README, the options as --help prints them, and in docs/ the pages a show-maker
#                              reads (the document format, the node types, scripting, the families, FBX), where
#                              the README's links find them
# Run by install(SCRIPT) with TESS_BUILD_DIR and TESS_SOURCE_DIR set.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(lib "${root}/lib/tessarine")
set(debug "${lib}/.debug")
file(MAKE_DIRECTORY "${lib}" "${debug}" "${root}/bin" "${root}/share/man/man1" "${root}/share/doc/tessarine")

find_program(TESS_OBJCOPY objcopy REQUIRED)

# Copies a built file into lib/tessarine with its debug information split off into .debug/NAME.debug.
function(tess_install_split name)
    set(from "${TESS_BUILD_DIR}/bin/${name}")
    if(NOT EXISTS "${from}")
        message(FATAL_ERROR "install: ${from} is not built (build the default target first)")
    endif()
    message(STATUS "Installing: ${lib}/${name} (debug information in .debug/${name}.debug)")
    execute_process(COMMAND ${TESS_OBJCOPY} --only-keep-debug "${from}" "${debug}/${name}.debug"
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "install: objcopy could not take the debug information of ${from}")
    endif()
    # The link names the debug file; objcopy reads it from the working folder to record its checksum.
    execute_process(COMMAND ${TESS_OBJCOPY} --strip-debug --add-gnu-debuglink=${name}.debug "${from}" "${lib}/${name}"
                    WORKING_DIRECTORY "${debug}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "install: objcopy could not strip ${from}")
    endif()
endfunction()

tess_install_split(tessarine-player)
tess_install_split(tessarine-encoder)
tess_install_split(libtessarine-libav.so)
tess_install_split(libtessarine-dlib.so)

# The demo and the showcase are the player with a project archive appended: the stripped player and the same
# archives (their debug link names the player's debug file, which is the same code).
foreach(project demo showcase)
    set(archive "${TESS_BUILD_DIR}/${project}.zip")
    if(NOT EXISTS "${archive}")
        message(FATAL_ERROR "install: ${archive} is not built (build the default target first)")
    endif()
    message(STATUS "Installing: ${lib}/tessarine-${project}")
    execute_process(COMMAND sh -c "cat \"$1\" \"$2\" > \"$3\" && chmod 755 \"$3\"" pack
                            "${lib}/tessarine-player" "${archive}" "${lib}/tessarine-${project}"
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "install: could not pack ${lib}/tessarine-${project}")
    endif()
endforeach()

# The build's translation of the effects the demo and the showcase start with, beside the programs that read it.
file(REMOVE_RECURSE "${lib}/effects")
if(EXISTS "${TESS_BUILD_DIR}/bin/effects")
    file(INSTALL "${TESS_BUILD_DIR}/bin/effects" DESTINATION "${lib}")
endif()

foreach(program tessarine-player tessarine-demo tessarine-showcase tessarine-encoder)
    file(REMOVE "${root}/bin/${program}")
    file(CREATE_LINK "../lib/tessarine/${program}" "${root}/bin/${program}" SYMBOLIC)
endforeach()

file(INSTALL "${TESS_SOURCE_DIR}/docs/tessarine-player.1" DESTINATION "${root}/share/man/man1")
file(INSTALL "${TESS_SOURCE_DIR}/README.md" DESTINATION "${root}/share/doc/tessarine")
file(INSTALL "${TESS_SOURCE_DIR}/docs/document-format.md" "${TESS_SOURCE_DIR}/docs/node-types.md"
             "${TESS_SOURCE_DIR}/docs/scripting.md" "${TESS_SOURCE_DIR}/docs/families.md"
             "${TESS_SOURCE_DIR}/docs/fbx.md"
     DESTINATION "${root}/share/doc/tessarine/docs")
execute_process(COMMAND "${lib}/tessarine-player" --help OUTPUT_FILE "${root}/share/doc/tessarine/options.txt"
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "install: the installed player does not run (--help failed)")
endif()
