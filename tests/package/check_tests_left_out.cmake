# cmake -P check_tests_left_out.cmake: the configure step names a group of tests that it
# leaves out, under its summary's heading, with the package that brings it: here the group
# that needs Unicode's data files, configured to look for them in a folder that does not
# exist. (Whichever other groups this machine lacks are named too, and not judged here.)
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DTOOLCHAIN=file -DRUNNER=command (optional, for a cross build: cross_target.cmake)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)

run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
    ${toolchain_arguments} -DUNICODE_DATA_DIR=${WORK}/nowhere)
set(heading "-- Tests left out, for want of a package:\n")
string(FIND "${output}" "${heading}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the configure step named no tests left out:\n${output}")
endif()
string(LENGTH "${heading}" length)
math(EXPR at "${at} + ${length}")
string(SUBSTRING "${output}" ${at} -1 summary)
# The summary's entries, one a line, up to the first line that is not one.
string(REGEX MATCH "^( \\* [^\n]*\n)+" entries "${summary}")
string(REGEX MATCH "(^|\n) \\* unicode_data, [^\n]*: apt-get install unicode-data\n" named
       "${entries}")
if(NOT named)
    message(FATAL_ERROR "with no Unicode data files, the summary of the tests left out "
                        "does not name unicode_data with its package:\n${heading}${entries}")
endif()
message(STATUS "named as left out:\n${entries}")
file(REMOVE_RECURSE ${WORK})
