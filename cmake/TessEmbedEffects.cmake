# tess_embed_effects(<target> DIR <dir> NAMESPACE <ns> HEADER <path>)
#
# Embeds every effect source below src/<dir> (.fx effects, .fxh and .h
# headers, in the folder or any subfolder: one per family plus common/)
# into <target> at build time. Effects are found by file name alone, so two
# files of one name anywhere below the folder are an error. Generates <path> (for example
# fwd/EmbeddedEffects.h, found through the target's include folders) that
# declares, in namespace <ns>:
#
#   struct EmbeddedEffect { const char* m_name; const char* m_data; uint32_t m_size; };
#   const EmbeddedEffect* FindEmbeddedEffect(const char* name); // any case; null when absent
#   const EmbeddedEffect* GetEmbeddedEffects(uint32_t& count);
#
# m_name is the file name without folders, m_data the file's bytes followed
# by a zero that m_size does not count. Editing a file rebuilds the table;
# the program reads no effect file at run time.

set(TESS_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TessEmbedEffectsGenerate.cmake)

function(tess_embed_effects target)
    cmake_parse_arguments(ARG "" "DIR;NAMESPACE;HEADER" "" ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/src/${ARG_DIR}/*.fx ${CMAKE_SOURCE_DIR}/src/${ARG_DIR}/*.fxh
         ${CMAKE_SOURCE_DIR}/src/${ARG_DIR}/*.h)
    list(SORT files)
    set(names)
    foreach(file ${files})
        get_filename_component(name ${file} NAME)
        string(TOLOWER ${name} name)
        if(name IN_LIST names)
            message(FATAL_ERROR "tess_embed_effects: two effect sources named ${name} below src/${ARG_DIR}")
        endif()
        list(APPEND names ${name})
    endforeach()
    set(out_dir ${CMAKE_BINARY_DIR}/embedded)
    set(header ${out_dir}/${ARG_HEADER})
    set(source ${out_dir}/${target}_effects.cpp)
    string(REPLACE ";" "|" file_arg "${files}")
    add_custom_command(OUTPUT ${header} ${source}
        COMMAND ${CMAKE_COMMAND} -DFILES=${file_arg} -DNAMESPACE=${ARG_NAMESPACE}
                -DHEADER=${header} -DHEADER_NAME=${ARG_HEADER} -DSOURCE=${source} -P ${TESS_EMBED_SCRIPT}
        DEPENDS ${files} ${TESS_EMBED_SCRIPT}
        COMMENT "Embedding the effects of src/${ARG_DIR}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source} ${header})
    target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
