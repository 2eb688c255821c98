# cmake -P check_install_layout.cmake: an install whose program and library folders are
# not siblings still starts: bin and lib nested at other depths (the tree then moved
# elsewhere, as a relocatable tree may be), or a library folder outside the tree.
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DLAYOUT=nested|absolute_libdir
#   -DTOOLCHAIN=file -DRUNNER=command (optional, for a cross build: cross_target.cmake)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)

set(prefix ${WORK}/prefix)
if(LAYOUT STREQUAL "nested")
    set(bindir libexec/tovrin)
    set(libdir lib64)
    set(moved ${WORK}/moved)
elseif(LAYOUT STREQUAL "absolute_libdir")
    set(bindir bin)
    set(libdir ${WORK}/elsewhere/lib64)
    set(moved ${prefix})
else()
    message(FATAL_ERROR "unknown LAYOUT=${LAYOUT}")
endif()
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
    ${toolchain_arguments} -DVELMORA_BUILD_TESTS=OFF -DCMAKE_INSTALL_BINDIR=${bindir}
    -DCMAKE_INSTALL_LIBDIR=${libdir})
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${CMAKE_COMMAND} --install ${WORK}/build --prefix ${prefix} --component runtime)
if(NOT moved STREQUAL prefix)
    file(RENAME ${prefix} ${moved})
endif()
file(REMOVE_RECURSE ${WORK}/build)

file(WRITE ${WORK}/keys "1\r+1\rx")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${RUNNER}
                        ${moved}/${bindir}/Tovrin
                INPUT_FILE ${WORK}/keys RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "int a=1;\nchar x='+';\nint b=1;\nsum=2;x")
    message(FATAL_ERROR "the installed Tovrin (${LAYOUT}) exited ${status}: ${out}")
endif()
message(STATUS "the installed Tovrin (${LAYOUT}) found its library")
