# cmake -P check_archive.cmake: the .tar.gz serves its users wherever it is unpacked, with
# the build tree gone: its Tovrin starts, and a CMake and a pkg-config consumer build and
# run against it. It is unpacked into a path with a space in it.
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DTOOLCHAIN=file -DRUNNER=command (optional, for a cross build: cross_target.cmake)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(here ${CMAKE_CURRENT_LIST_DIR})
include(${here}/run_or_fail.cmake)
include(${here}/cross_target.cmake)

cmake_path(GET CMAKE_COMMAND PARENT_PATH tools)
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
    ${toolchain_arguments} -DVELMORA_BUILD_TESTS=OFF)
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${tools}/cpack -G TGZ --config ${WORK}/build/CPackConfig.cmake -B ${WORK}/packages)
file(GLOB archive ${WORK}/packages/velmora-*-Linux.tar.gz)
set(unpacked "${WORK}/un packed")
file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION "${unpacked}")
file(REMOVE_RECURSE ${WORK}/build ${WORK}/packages)
file(GLOB tree LIST_DIRECTORIES true "${unpacked}/velmora-*")

file(WRITE ${WORK}/keys "1\r+1\rx")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${RUNNER}
                        "${tree}/bin/Tovrin"
                INPUT_FILE ${WORK}/keys RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "int a=1;\nchar x='+';\nint b=1;\nsum=2;x")
    message(FATAL_ERROR "the unpacked Tovrin exited ${status}: ${out}")
endif()

foreach(mode find_package pkg_config)
    run(${CMAKE_COMMAND} -DMODE=${mode} "-DPREFIX=${tree}" -DWORK=${WORK}/${mode} -DCXX=${CXX}
        ${cross_arguments} -P ${here}/check_consumer.cmake)
endforeach()
message(STATUS "the unpacked archive serves the program and both kinds of consumer")
