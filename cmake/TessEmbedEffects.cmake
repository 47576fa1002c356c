# tess_embed_files(<target> FILES <file>... NAMESPACE <ns> HEADER <path> KIND <Kind>)
#
# Embeds the files into <target> at build time, to be found by name.
# Generates <path> (for example player/EmbeddedPictures.h, found through the
# target's include folders) that declares, in namespace <ns>:
#
#   struct Embedded<Kind> { const char* m_name; const char* m_data; uint32_t m_size; };
#   const Embedded<Kind>* FindEmbedded<Kind>(const char* name); // any case; null when absent
#   const Embedded<Kind>* GetEmbedded<Kind>s(uint32_t& count);
#
# m_name is the file name without folders, m_data the file's bytes followed
# by a zero that m_size does not count. Files are found by name alone, so
# two files of one name (in any case) are an error. Editing a file rebuilds
# the table; the program reads no such file at run time.
#
# tess_embed_effects(<target> DIR <dir> NAMESPACE <ns> HEADER <path>)
#
# The effects' table (KIND Effect): every effect source below src/<dir>
# (.fx effects, .fxh and .h headers, in the folder or any subfolder: one
# per family plus common/), for example into fwd/EmbeddedEffects.h.

set(TESS_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TessEmbedEffectsGenerate.cmake)

function(tess_embed_effects target)
    cmake_parse_arguments(ARG "" "DIR;NAMESPACE;HEADER" "" ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/src/${ARG_DIR}/*.fx ${CMAKE_SOURCE_DIR}/src/${ARG_DIR}/*.fxh
         ${CMAKE_SOURCE_DIR}/src/${ARG_DIR}/*.h)
    tess_embed_files(${target} FILES ${files} NAMESPACE ${ARG_NAMESPACE} HEADER ${ARG_HEADER} KIND Effect)
endfunction()

function(tess_embed_files target)
    cmake_parse_arguments(ARG "" "NAMESPACE;HEADER;KIND" "FILES" ${ARGN})
    set(files ${ARG_FILES})
    list(SORT files)
    set(names)
    foreach(file ${files})
        get_filename_component(name ${file} NAME)
        string(TOLOWER ${name} name)
        if(name IN_LIST names)
            message(FATAL_ERROR "tess_embed_files: two files named ${name} embedded into ${target}")
        endif()
        list(APPEND names ${name})
    endforeach()
    string(TOLOWER ${ARG_KIND} kind)
    set(out_dir ${CMAKE_BINARY_DIR}/embedded)
    set(header ${out_dir}/${ARG_HEADER})
    set(source ${out_dir}/${target}_${kind}s.cpp)
    string(REPLACE ";" "|" file_arg "${files}")
    add_custom_command(OUTPUT ${header} ${source}
        COMMAND ${CMAKE_COMMAND} -DFILES=${file_arg} -DNAMESPACE=${ARG_NAMESPACE} -DKIND=${ARG_KIND}
                -DHEADER=${header} -DHEADER_NAME=${ARG_HEADER} -DSOURCE=${source} -P ${TESS_EMBED_SCRIPT}
        DEPENDS ${files} ${TESS_EMBED_SCRIPT}
        COMMENT "Embedding the ${kind}s of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source} ${header})
    target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
