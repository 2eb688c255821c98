# cmake -P check_pc_file_at_install.cmake: velmora.pc as an install writes it for a tree that
# names its prefix (TOVRIN_RELOCATABLE off, as a distribution builds): it names the prefix
# given to cmake --install, not the one given at configure time, with a space in it written
# as pkg-config reads it, and a pkg-config consumer builds and runs against it. The install
# writes nothing into the build tree but CMake's own list of installed files and, beside it,
# the list of folders it made (for the uninstall), so that an install from a tree it cannot
# write works, and two installs of one tree at once cannot mix their files. Installed again,
# the file is reported up to date; installed under DESTDIR, it is listed without DESTDIR
# among the installed files, as CMake lists its own; installed with a relative prefix, it
# names that prefix as an absolute path, from the folder the install ran in. A copy of the
# tree with a damaged header fails its pkg-config consumer: the damage check rewrites the
# copy's prefix, escaped space and all.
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
        if(path MATCHES "^install_(manifest|folders).*\\.txt$")
            continue()  # CMake's own record of an install, and the folders it made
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

# pc_prefix_line(variable file): the prefix= line of a .pc file.
function(pc_prefix_line variable file)
    file(STRINGS "${file}" line REGEX "^prefix=" ENCODING UTF-8)
    set(${variable} "${line}" PARENT_SCOPE)
endfunction()

set(pc_file "${prefix}/lib/pkgconfig/velmora.pc")
run(${CMAKE_COMMAND} --install ${build} --prefix ${prefix})
string(FIND "${output}" "Up-to-date: ${pc_file}\n" up_to_date)
string(FIND "${output}" "Installing: ${pc_file}\n" installing)
if(up_to_date EQUAL -1 OR NOT installing EQUAL -1)
    message(FATAL_ERROR "a second install did not find velmora.pc up to date:\n${output}")
endif()

set(stage ${WORK}/stage)
run(${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${build} --prefix /usr)
file(STRINGS ${build}/install_manifest.txt listed REGEX "velmora\\.pc$" ENCODING UTF-8)
if(NOT EXISTS ${stage}/usr/lib/pkgconfig/velmora.pc OR NOT listed STREQUAL "/usr/lib/pkgconfig/velmora.pc")
    message(FATAL_ERROR "a DESTDIR install wrote velmora.pc into ${stage} and listed it as "
                        "\"${listed}\"")
endif()
pc_prefix_line(line ${stage}/usr/lib/pkgconfig/velmora.pc)
if(NOT line STREQUAL "prefix=/usr")
    message(FATAL_ERROR "a DESTDIR install's velmora.pc names ${line}")
endif()

file(MAKE_DIRECTORY ${WORK}/here)
run(${CMAKE_COMMAND} -E chdir ${WORK}/here ${CMAKE_COMMAND} --install ${build} --prefix relative)
pc_prefix_line(line ${WORK}/here/relative/lib/pkgconfig/velmora.pc)
# (Escaped as pkg-config reads it, where the checkout's own path holds a space.)
string(REGEX REPLACE "([\\ \"'])" "\\\\\\1" relative_prefix "${WORK}/here/relative")
if(NOT line STREQUAL "prefix=${relative_prefix}")
    message(FATAL_ERROR "an install with a relative prefix wrote ${line} in velmora.pc")
endif()
message(STATUS "installed again: up to date; under DESTDIR: listed without it; with a "
               "relative prefix: ${line}")

# A copy of that tree whose header is damaged, and whose velmora.pc names the copy: the
# consumer must fail there, which it does only if the copy's velmora.pc names the copy
# rather than the tree it was copied from (whose path holds a space).
run(${CMAKE_COMMAND} -DMODE=pkg_config -DBREAK=header "-DPREFIX=${prefix}"
    -DWORK=${WORK}/damaged -DCXX=${CXX} ${cross_arguments}
    -P ${CMAKE_CURRENT_LIST_DIR}/check_consumer.cmake)
