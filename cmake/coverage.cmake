# VELMORA_COVERAGE: every target built with gcov's instrumentation, and a coverage_report
# target that prints the line and branch coverage of the deliverables' own sources (the
# library and the program) from whatever the tests have run since the build. It is a map
# for finding what no test reaches, not a figure to meet.
if(VELMORA_COVERAGE)
    add_compile_options(--coverage)
    add_link_options(--coverage)
    find_program(VELMORA_GCOVR gcovr REQUIRED)
    # The coverage files are searched for in this build alone: by default gcovr walks the
    # whole source tree, and with it the other builds' folders, where a Windows build's Wine
    # prefix holds a drive that links to the machine's root.
    set(measured --root ${PROJECT_SOURCE_DIR} --object-directory ${PROJECT_BINARY_DIR}
                 --filter ${PROJECT_SOURCE_DIR}/arithmetic/ --filter ${PROJECT_SOURCE_DIR}/console/
                 --exclude-unreachable-branches --exclude-throw-branches ${PROJECT_BINARY_DIR})
    add_custom_target(coverage_report
        COMMAND ${CMAKE_COMMAND} -E echo "Line coverage of the library and the program:"
        COMMAND ${VELMORA_GCOVR} ${measured}
        COMMAND ${CMAKE_COMMAND} -E echo "Branch coverage of the library and the program:"
        COMMAND ${VELMORA_GCOVR} ${measured} --branches --print-summary
        VERBATIM)
endif()
