# cmake -P check_static_library.cmake: with BUILD_SHARED_LIBS=OFF, the MinGW build configures
# with its tests on, and gives a static libVelmora.a and no DLL; Tovrin.exe carries the
# library and runs alone, and MinGW programs built against the installed tree (its CMake
# package, and pkg-config --static where pkg-config is installed) run with no DLL beside them.
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DTOOLCHAIN=file -DRUNNER=command (the Wine runner) -DPKG_CONFIG=<pkg-config, or empty>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(here ${CMAKE_CURRENT_LIST_DIR}/../package)
include(${here}/run_or_fail.cmake)

# With its own tests as well, it configures: they leave out what binds to a DLL.
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/with-tests -G Ninja
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DBUILD_SHARED_LIBS=OFF -DVELMORA_BUILD_TESTS=ON)

set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G Ninja -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DBUILD_SHARED_LIBS=OFF -DVELMORA_BUILD_TESTS=OFF)
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${CMAKE_COMMAND} --install ${WORK}/build --prefix ${prefix})
file(GLOB_RECURSE dlls ${prefix}/*.dll)
if(dlls OR NOT EXISTS ${prefix}/lib/libVelmora.a)
    message(FATAL_ERROR "not a static install: DLLs ${dlls}, libVelmora.a missing or not")
endif()

file(MAKE_DIRECTORY ${WORK}/alone)
file(COPY ${prefix}/bin/Tovrin.exe DESTINATION ${WORK}/alone)
file(WRITE ${WORK}/keys "1\r+1\rx")
execute_process(COMMAND ${RUNNER} ${WORK}/alone/Tovrin.exe INPUT_FILE ${WORK}/keys
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
string(REPLACE "\r\n" "\n" out "${out}")  # (the CR LF of text mode is the pipe tests' concern)
if(NOT status EQUAL 0 OR NOT out STREQUAL "int a=1;\nchar x='+';\nint b=1;\nsum=2;x")
    message(FATAL_ERROR "Tovrin.exe alone exited ${status}: ${out}${errors}")
endif()

set(modes find_package)
if(PKG_CONFIG)
    list(APPEND modes pkg_config)
endif()
foreach(mode ${modes})
    run(${CMAKE_COMMAND} -DMODE=${mode} -DPREFIX=${prefix} -DWORK=${WORK}/${mode}
        -DCXX=${CXX} -DTOOLCHAIN=${TOOLCHAIN} -DRUNNER=${RUNNER} -DWINDOWS=ON
        -P ${here}/check_consumer.cmake)
endforeach()
message(STATUS "the static libVelmora.a serves Tovrin.exe and MinGW programs, with no DLL")
