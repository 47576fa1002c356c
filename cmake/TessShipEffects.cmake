# The build's translation of the shipped effects (run with cmake -P): each
# program named in TESS_PROGRAMS (the packed demo and showcase) starts once,
# headless, on the shader cache folder TESS_CACHE, all at once, and every
# effect its start compiles or reads is copied (TESSARINE_SHADER_CACHE_COPY)
# into TESS_OUTPUT, which the programs then read before compiling (see
# src/d3d11/ShaderCache.h), with the order in which the start first
# dispatched its compute programs (first-dispatches-<program>.txt). The starts
# run at 320 x 180: no side a power of two, as a real window's, down to the
# frame's thirty-second, so every frame-sized texture is described as at
# 1280 x 720, at a sixteenth of its pixels. The folder TESS_CACHE keeps the translations
# between builds, keyed by the effect's text and the compiler, so only a
# changed effect is translated again. Without a GL device the translation
# is left empty and the programs compile their effects as they start.
string(REPLACE "|" ";" TESS_PROGRAMS "${TESS_PROGRAMS}")
set(fresh "${TESS_OUTPUT}.new")
set(work "${TESS_OUTPUT}.runs")
file(REMOVE_RECURSE "${fresh}" "${work}")
file(MAKE_DIRECTORY "${fresh}" "${work}")
set(script "")
set(index 0)
foreach(program IN LISTS TESS_PROGRAMS)
    math(EXPR index "${index} + 1")
    string(APPEND script "( \"${program}\" +nosetup 1 +shadercache \"${TESS_CACHE}\" +automatedtesting 1 "
                         "\"${work}/out${index}\" +width 320 +height 180 > \"${work}/run${index}.log\" 2>&1 "
                         "|| echo \"${program}\" >> \"${work}/failed\" ) &\n")
endforeach()
string(APPEND script "wait\n")
# A start that had to compile effects makes fewer of its shaders ahead than
# one that finds them in the cache, as every later start does, so it would
# record fewer of the texts a start never binds: when the first starts
# added to the cache, they run again from it and theirs is what is kept.
file(GLOB_RECURSE cached_before "${TESS_CACHE}/*")
execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY TESSARINE_SHIPPED_EFFECTS=off
                        "TESSARINE_SHADER_CACHE_COPY=${fresh}" sh -c "${script}")
file(GLOB_RECURSE cached_after "${TESS_CACHE}/*")
if(NOT EXISTS "${work}/failed" AND NOT cached_before STREQUAL cached_after)
    file(REMOVE_RECURSE "${fresh}")
    file(MAKE_DIRECTORY "${fresh}")
    execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY TESSARINE_SHIPPED_EFFECTS=off
                            "TESSARINE_SHADER_CACHE_COPY=${fresh}" sh -c "${script}")
endif()
if(EXISTS "${work}/failed")
    file(READ "${work}/failed" failed)
    message(WARNING "The shipped effects are not translated (a start failed: ${failed}); the programs compile them "
                    "as they start. The runs' output: ${work}")
    file(REMOVE_RECURSE "${fresh}")
    file(MAKE_DIRECTORY "${fresh}")
else()
    file(REMOVE_RECURSE "${work}")
endif()
file(REMOVE_RECURSE "${TESS_OUTPUT}")
file(RENAME "${fresh}" "${TESS_OUTPUT}")
file(GLOB_RECURSE translated "${TESS_OUTPUT}/*.scache")
list(LENGTH translated count)
message(STATUS "Shipped effects: ${count} translated into ${TESS_OUTPUT}")
