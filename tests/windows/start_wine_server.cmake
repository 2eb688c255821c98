# cmake -P start_wine_server.cmake: the setup of every test that runs Wine. Starts the Wine
# server of the runner's prefix, to stay 60 s after its last program, and runs PROGRAM once
# with no input, which fills in a new prefix. Wine programs that start together when no
# server runs each start one, and those that lose the race fail at once ("wine: chdir to
# .../server-...: No such file or directory"); with the server running first, they share it.
#   -DRUNNER=<the Wine runner> -DPROGRAM=<a Windows program of the build that exits at the
#   end of its input>
cmake_minimum_required(VERSION 3.25)
# (Its output to nowhere: the server outlives this script, and would hold ctest's pipes.)
execute_process(COMMAND ${RUNNER} --server-stays 60 INPUT_FILE /dev/null
                OUTPUT_FILE /dev/null ERROR_FILE /dev/null RESULT_VARIABLE status)
# (A server that runs already is kept: the new one then exits with 2.)
if(NOT status MATCHES "^[02]$")
    message(FATAL_ERROR "the Wine server did not start: ${status}")
endif()
execute_process(COMMAND ${RUNNER} --keep-errors ${PROGRAM} INPUT_FILE /dev/null
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} did not run under Wine (${status}):\n${out}${errors}")
endif()
message(STATUS "the Wine server runs, and the prefix is ready")
