# defined_symbols(VARIABLE NM FILE [NM_OPTIONS...]): the sorted names of the global symbols
# that FILE defines, as nm lists them (in the C locale, untranslated), in VARIABLE; nm's
# whole listing in ${output}.
include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)

function(defined_symbols variable nm file)
    run(${CMAKE_COMMAND} -E env LC_ALL=C ${nm} ${ARGN} --defined-only --extern-only
        --format=posix ${file})
    set(names)
    string(REPLACE "\n" ";" lines "${output}")
    foreach(line IN LISTS lines)
        # "name type value size"; archive members are announced as "member.o:" lines.
        if(line MATCHES "^([^ ]+) [A-Za-z] ")
            list(APPEND names ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(SORT names)
    set(${variable} ${names} PARENT_SCOPE)
    set(output "${output}" PARENT_SCOPE)
endfunction()
