# cmake -P check_pc_file_at_install.cmake: velmora.pc as an install writes it for a tree that
# names its prefix (TOVRIN_RELOCATABLE off, as a distribution builds): it names the prefix
# given to cmake --install, not the one given at configure time, with a space in it written
# as pkg-config reads it, and a pkg-config consumer builds and runs against it. The install
# writes nothing into the build tree but CMake's own list of installed files, so that an
# install from a tree it cannot write works, and two installs of one tree at once cannot
# mix their files.
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DTOOLCHAIN=file -DRUNNER=command (optional, for a cross build: cross_target.cmake)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)
set(build ${WORK}/build)
set(prefix "${WORK}/installed here")

run(${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
    ${toolchain_arguments} -DVELMORA_BUILD_TESTS=OFF -DTOVRIN_RELOCATABLE=OFF
    -DCMAKE_INSTALL_PREFIX=${WORK}/configured)
run(${CMAKE_COMMAND} --build ${build})

# snapshot(variable): every path of the build tree, with its size and time.
function(snapshot variable)
    file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE ${build} ${build}/*)
    list(SORT paths)
    set(lines)
    foreach(path ${paths})
        if(path MATCHES "^install_manifest.*\\.txt$")
            continue()  # CMake's own record of an install
        endif()
        file(TIMESTAMP ${build}/${path} time "%s")
        set(size folder)
        if(NOT IS_DIRECTORY ${build}/${path})
            file(SIZE ${build}/${path} size)
        endif()
        list(APPEND lines "${path} ${size} ${time}")
    endforeach()
    set(${variable} "${lines}" PARENT_SCOPE)
endfunction()
snapshot(before)
run(${CMAKE_COMMAND} --install ${build} --prefix ${prefix})
snapshot(after)
if(NOT before STREQUAL after)
    set(written ${after})
    list(REMOVE_ITEM written ${before})
    string(REPLACE ";" "\n  " written "${written}")
    message(FATAL_ERROR "the install wrote into the build tree:\n  ${written}")
endif()

set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig")
run(pkg-config --cflags --libs velmora)
string(STRIP "${output}" flags)
# The flags as a shell reads them: pkg-config escapes what a shell would split or take.
separate_arguments(arguments UNIX_COMMAND "${flags}")
if(NOT arguments STREQUAL "-I${prefix}/include;-L${prefix}/lib;-lVelmora")
    message(FATAL_ERROR "velmora.pc gives: ${flags}")
endif()
run(${CMAKE_COMMAND} -DMODE=pkg_config "-DPREFIX=${prefix}" -DWORK=${WORK}/consumer
    -DCXX=${CXX} ${cross_arguments} -P ${CMAKE_CURRENT_LIST_DIR}/check_consumer.cmake)
message(STATUS "velmora.pc: ${flags}; the consumer built and ran")
