# cmake -P check_subproject.cmake: a parent project that includes Velmora with
# add_subdirectory keeps what is its own: its build type (or none), its install and its
# package name.   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DTOOLCHAIN=file -DRUNNER=command (optional, for a cross build: cross_target.cmake)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(parent ${CMAKE_CURRENT_LIST_DIR}/parent_project)

include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)

function(cached_build_type tree into)
    file(STRINGS ${tree}/CMakeCache.txt line REGEX "^CMAKE_BUILD_TYPE:" ENCODING UTF-8)
    string(REGEX REPLACE "^[^=]*=" "" value "${line}")
    set(${into} "${value}" PARENT_SCOPE)
endfunction()

foreach(type Debug "")
    set(tree ${WORK}/build-${type})
    run(${CMAKE_COMMAND} -S ${parent} -B ${tree} -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
        ${toolchain_arguments}
        -DVELMORA_SOURCE_DIR=${SOURCE} -DCMAKE_BUILD_TYPE=${type})
    cached_build_type(${tree} kept)
    if(NOT kept STREQUAL type)
        message(FATAL_ERROR "the parent asked for build type '${type}' and has '${kept}'")
    endif()
endforeach()

set(tree ${WORK}/build-Debug)
run(${CMAKE_COMMAND} --build ${tree})
run(${RUNNER} ${tree}/app)
if(NOT output STREQUAL "all four entry points agree\n")
    message(FATAL_ERROR "the parent's program said: ${output}")
endif()

run(${CMAKE_COMMAND} --install ${tree} --prefix ${WORK}/prefix)
file(GLOB_RECURSE installed RELATIVE ${WORK}/prefix ${WORK}/prefix/*)
if(NOT installed STREQUAL "bin/app")
    message(FATAL_ERROR "the parent installs only bin/app, and got: ${installed}")
endif()

file(STRINGS ${tree}/CPackConfig.cmake name REGEX "^set\\(CPACK_PACKAGE_NAME " ENCODING UTF-8)
if(NOT name STREQUAL "set(CPACK_PACKAGE_NAME \"velmora-parent\")")
    message(FATAL_ERROR "the parent's package name is not its own: ${name}")
endif()
message(STATUS "the parent kept its build type, its install and its package name")
