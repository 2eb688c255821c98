# cmake -P check_install_layout.cmake: an install whose folders are laid out otherwise still
# serves its users: bin and lib nested at other depths, or everything in one folder (the
# tree then moved elsewhere, as a relocatable tree may be, and a CMake and a pkg-config
# consumer built and run against it); a library folder outside the tree (its consumers
# too), or a program folder outside it; each but the last installed with a prefix other than
# the one it was configured with (a library folder outside the tree over an install to that
# one, and by a relative prefix); and a library folder that leads out of the prefix, at once
# or after a folder of its own, or a program folder that does (Tovrin finds its library from
# there), refused at once.
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DLAYOUT=nested|flat|absolute_libdir|absolute_bindir|libdir_out_of_the_prefix
#            |libdir_out_of_the_prefix_through_a_folder|bindir_out_of_the_prefix
#   -DTOOLCHAIN=file -DRUNNER=command (optional, for a cross build: cross_target.cmake)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)

set(prefix ${WORK}/prefix)
# Configured for one prefix and installed into another (cmake --install --prefix), as a user
# may: nothing installed may name the first.
set(configured_prefix ${WORK}/configured-prefix)
set(includedir include)
set(moved ${prefix})
set(consumers OFF)
set(refused OFF)
if(LAYOUT STREQUAL "nested")
    set(bindir libexec/tovrin)
    set(libdir lib64)
    set(includedir include/deeper)
    set(moved ${WORK}/moved)
    set(consumers ON)
elseif(LAYOUT STREQUAL "flat")
    set(bindir .)
    set(libdir .)
    set(includedir .)
    set(moved ${WORK}/moved)
    set(consumers ON)
elseif(LAYOUT STREQUAL "absolute_libdir")
    set(bindir bin)
    set(libdir ${WORK}/elsewhere/lib64)
    set(consumers ON)
elseif(LAYOUT STREQUAL "absolute_bindir")
    set(bindir ${WORK}/elsewhere/bin)
    set(libdir lib)
    # (A program outside the tree finds the library by the prefix given at configure time.)
    set(configured_prefix ${prefix})
elseif(LAYOUT STREQUAL "libdir_out_of_the_prefix")
    set(bindir bin)
    set(libdir ../outside-lib)
    set(refused LIBDIR)
elseif(LAYOUT STREQUAL "bindir_out_of_the_prefix")
    set(bindir ../bin)
    set(libdir lib)
    set(refused BINDIR)
elseif(LAYOUT STREQUAL "libdir_out_of_the_prefix_through_a_folder")
    set(bindir bin)
    set(libdir lib/../../outside-lib)
    set(refused LIBDIR)
else()
    message(FATAL_ERROR "unknown LAYOUT=${LAYOUT}")
endif()

set(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX} ${toolchain_arguments} -DVELMORA_BUILD_TESTS=OFF
    -DCMAKE_INSTALL_PREFIX=${configured_prefix} -DCMAKE_INSTALL_BINDIR=${bindir}
    -DCMAKE_INSTALL_LIBDIR=${libdir} -DCMAKE_INSTALL_INCLUDEDIR=${includedir})
if(refused)
    set(RUN_MAY_FAIL ON)
    run(${configure})
    string(TOLOWER "${refused}" variable)
    string(REPLACE "." "\\." folder_pattern "${${variable}}")
    if(result EQUAL 0 OR NOT output MATCHES "CMAKE_INSTALL_${refused} is \"${folder_pattern}\"")
        message(FATAL_ERROR "a folder out of the prefix (${refused}) was not refused as such:\n"
                            "${output}")
    endif()
    message(STATUS "refused, as it must be:\n${output}")
    return()
endif()
run(${configure})
run(${CMAKE_COMMAND} --build ${WORK}/build)
if(IS_ABSOLUTE ${libdir})
    # A package in an absolute folder names the prefix of its install, so it is installed
    # twice: first to the configured prefix, then again over it, with the prefix given as a
    # relative path (from ${WORK}), which must be written as the absolute one. The first
    # tree's own folders then go, so that nothing is found through the prefix it names.
    run(${CMAKE_COMMAND} --install ${WORK}/build)
    file(REMOVE_RECURSE ${configured_prefix})
    file(RELATIVE_PATH relative_prefix ${WORK} ${prefix})
    run(${CMAKE_COMMAND} -E chdir ${WORK} ${CMAKE_COMMAND} --install build
        --prefix ${relative_prefix})
    # Staged under DESTDIR, as a package build installs, it names the prefix it will have
    # once the staged tree is in place, not the staging folder.
    run(${CMAKE_COMMAND} -E env DESTDIR=${WORK}/stage ${CMAKE_COMMAND} --install ${WORK}/build
        --prefix ${WORK}/staged)
    file(STRINGS ${WORK}/stage${libdir}/cmake/Velmora/VelmoraTargets.cmake import_prefix
         REGEX "^set\\(_IMPORT_PREFIX \"" ENCODING UTF-8)
    if(NOT import_prefix STREQUAL "set(_IMPORT_PREFIX \"${WORK}/staged\")")
        message(FATAL_ERROR "a DESTDIR install's CMake package names: ${import_prefix}")
    endif()
else()
    run(${CMAKE_COMMAND} --install ${WORK}/build --prefix ${prefix})
endif()
if(NOT moved STREQUAL prefix)
    file(RENAME ${prefix} ${moved})
endif()
file(REMOVE_RECURSE ${WORK}/build)

# Configured without BUILD_SHARED_LIBS, as here, Velmora is a shared library, installed
# under its SONAME.
if(IS_ABSOLUTE ${libdir})
    set(library_folder ${libdir})
else()
    set(library_folder ${moved}/${libdir})
endif()
if(NOT EXISTS ${library_folder}/libVelmora.so.1 OR EXISTS ${library_folder}/libVelmora.a)
    file(GLOB installed RELATIVE ${library_folder} ${library_folder}/*)
    message(FATAL_ERROR "a default configure installed no shared library in "
                        "${library_folder}: ${installed}")
endif()

file(WRITE ${WORK}/keys "1\r+1\rx")
if(IS_ABSOLUTE ${bindir})
    set(program ${bindir}/Tovrin)
else()
    set(program ${moved}/${bindir}/Tovrin)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${RUNNER} ${program}
                INPUT_FILE ${WORK}/keys RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "int a=1;\nchar x='+';\nint b=1;\nsum=2;x")
    message(FATAL_ERROR "the installed Tovrin (${LAYOUT}) exited ${status}: ${out}")
endif()
message(STATUS "the installed Tovrin (${LAYOUT}) found its library")

if(consumers)
    # The moved tree's users: a CMake consumer, and a pkg-config one where it is installed.
    set(modes find_package)
    find_program(PKG_CONFIG pkg-config)
    if(PKG_CONFIG)
        list(APPEND modes pkg_config)
    endif()
    foreach(mode ${modes})
        run(${CMAKE_COMMAND} -DMODE=${mode} -DPREFIX=${moved} -DWORK=${WORK}/${mode}
            -DCXX=${CXX} -DLIBDIR=${libdir} -DNAME_PACKAGE_DIR=ON ${cross_arguments}
            -P ${CMAKE_CURRENT_LIST_DIR}/check_consumer.cmake)
        message(STATUS "the ${mode} consumer built and ran against the moved tree")
    endforeach()
endif()
