# Builds whose outputs depend on the sources alone, not on where, when or by whom they were
# made: no absolute source or build folder in any output (debug information and __FILE__
# included), and on Windows no link time in the PE headers, which carry SOURCE_DATE_EPOCH
# instead when the build is configured with it set, and 0 otherwise.
velmora_supported_flags(COMPILE prefix_map_works -ffile-prefix-map=/from=to)
if(prefix_map_works)
    # Paths under the source folder are written relative to it ("./console/main.cpp"), so
    # a debugger started there finds the sources.
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" build_inside_sources)
    if(NOT build_inside_sources)
        add_compile_options("-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
    endif()
endif()

if(WIN32 AND NOT MSVC)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        # GNU ld takes the time it writes from SOURCE_DATE_EPOCH, which every link is given.
        set(CMAKE_CXX_LINKER_LAUNCHER
            ${CMAKE_COMMAND} -E env "SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}")
    else()
        add_link_options(-Wl,--no-insert-timestamp)
    endif()
    # Stripped as they are linked: strip afterwards writes the time of stripping instead.
    add_link_options($<$<NOT:$<CONFIG:Debug,RelWithDebInfo>>:-s>)
endif()
