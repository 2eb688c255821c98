# cmake -P check_archive_without_python.cmake: a build configured where there is no Python
# configures without a word about archives (a build that makes none, as a Debian package
# build, has no use for one), and cpack, once it has written the archive, warns that the
# archive is not reproducible.
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DTOOLCHAIN=file (optional, for a cross build: cross_target.cmake)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)
set(build ${WORK}/build)
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
    ${toolchain_arguments} -DVELMORA_BUILD_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON)
if(output MATCHES "reproducible")
    message(FATAL_ERROR "the configure step spoke of the archives:\n${output}")
endif()
run(${CMAKE_COMMAND} --build ${build})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} WORKING_DIRECTORY ${build}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "not reproducible")
    message(FATAL_ERROR "cpack (exit ${result}) did not warn of the archive:\n${output}")
endif()
message(STATUS "quiet at configure time, and cpack said:\n${output}")
