# cmake -P check_consumer.cmake: builds and runs the consumer program one way, against the
# installed tree PREFIX, in the scratch folder WORK. (A consumer that builds Velmora from its
# sources with add_subdirectory is check_subproject.cmake's.)
#   -DMODE=find_package|pkg_config -DPREFIX=... -DWORK=...
#   -DCXX=compiler -DBREAK=header|library|target (optional) -DLIBDIR=lib (the default)
#   -DTOOLCHAIN=file -DRUNNER=command (optional: a cross-build, and what runs its programs,
#   its words separated by '|'); -DWINDOWS=ON for a Windows one (the library is then put
#   beside the program, as Windows finds DLLs)
#   -DOBJDUMP=objdump -DIMPORTS=name;... (optional: names the program must import)
#   -DNAME_PACKAGE_DIR=ON (optional: the consumer is handed Velmora_DIR, as for a tree whose
#   library folder find_package does not search)
# With BREAK, a copy of the installed tree is damaged first, and the check passes only if
# the consumer then fails: the consumer tests can tell a wrong package from a right one.
# The header and the library are damaged rather than removed, so that the consumer fails
# even on a machine where another Velmora is installed for the compiler or the linker to
# find instead: it must take both from the tree it is pointed at.
cmake_minimum_required(VERSION 3.25)
set(here ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(prefix ${PREFIX})
if(NOT LIBDIR)
    set(LIBDIR lib)
endif()
if(BREAK)
    set(prefix ${WORK}/broken-prefix)
    file(COPY ${PREFIX}/ DESTINATION ${prefix})
    # The copy is an install of its own: a pkg-config file that names its prefix (rather
    # than one relative to itself) must name the copy's, escaped as pkg-config reads it (a
    # space, a quote or a backslash behind a backslash), as the install escapes it.
    file(READ ${prefix}/${LIBDIR}/pkgconfig/velmora.pc pc)
    if(NOT pc MATCHES "(^|\n)prefix=\\$\\{pcfiledir\\}")
        string(REGEX REPLACE "([\\ \"'])" "\\\\\\1" escaped_prefix "${prefix}")
        string(REGEX MATCH "(^|\n)prefix=[^\n]*" prefix_line "${pc}")
        string(REGEX REPLACE "^\n" "" prefix_line "${prefix_line}")
        string(REPLACE "${prefix_line}" "prefix=${escaped_prefix}" pc "${pc}")
    endif()
    file(WRITE ${prefix}/${LIBDIR}/pkgconfig/velmora.pc "${pc}")
    if(BREAK STREQUAL "header")
        file(WRITE ${prefix}/include/velmora/arithmetic.hpp
             "#error the damaged header of the tree under test\n")
    elseif(BREAK STREQUAL "library")
        file(GLOB libraries LIST_DIRECTORIES false ${prefix}/${LIBDIR}/libVelmora.so.*.*
             ${prefix}/${LIBDIR}/libVelmora.a)
        foreach(library ${libraries})
            file(WRITE ${library} "not a library: the damaged one of the tree under test\n")
        endforeach()
    elseif(BREAK STREQUAL "target")
        file(READ ${prefix}/${LIBDIR}/cmake/Velmora/VelmoraTargets.cmake targets)
        string(REPLACE "Velmora::Velmora" "Velmora::Renamed" targets "${targets}")
        file(WRITE ${prefix}/${LIBDIR}/cmake/Velmora/VelmoraTargets.cmake "${targets}")
    else()
        message(FATAL_ERROR "unknown BREAK=${BREAK}")
    endif()
endif()

# The library folder: under the prefix, or an absolute one as it was installed.
if(IS_ABSOLUTE "${LIBDIR}")
    set(library_folder ${LIBDIR})
else()
    set(library_folder ${prefix}/${LIBDIR})
endif()
include(${here}/run_or_fail.cmake)
# With BREAK, the steps are expected to fail somewhere: their results are looked at instead.
if(BREAK)
    set(RUN_MAY_FAIL ON)
endif()

include(${here}/cross_target.cmake)
set(program ${WORK}/build/consumer)
set(cross ${toolchain_arguments})
set(static_runtime)
if(WINDOWS)
    # The compiler's runtimes linked in, so the program needs only the DLL beside it. (Not
    # -static, which would have the linker look for a static Velmora.)
    set(program ${program}.exe)
    set(static_runtime -static-libgcc -static-libstdc++)
    list(APPEND cross "-DCMAKE_EXE_LINKER_FLAGS=-static-libgcc -static-libstdc++")
endif()
if(MODE STREQUAL "find_package")
    set(locate -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
               -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
    if(TOOLCHAIN OR NAME_PACKAGE_DIR)
        # A cross toolchain searches only its own root for packages, and a prefix is
        # searched only in the usual folders (not lib64 on Debian, nor the prefix's own
        # cmake/Velmora): name this one.
        list(APPEND locate -DVelmora_DIR=${library_folder}/cmake/Velmora)
    endif()
    run(${CMAKE_COMMAND} -S ${here}/consumer -B ${WORK}/build -G Ninja
        -DCMAKE_CXX_COMPILER=${CXX} ${cross} ${locate})
    if(result EQUAL 0)
        run(${CMAKE_COMMAND} --build ${WORK}/build)
    endif()
    set(run_environment)
elseif(MODE STREQUAL "pkg_config")
    set(ENV{PKG_CONFIG_LIBDIR} ${library_folder}/pkgconfig)
    # A static library is linked as pkg-config --static says, and needs nothing at run time.
    set(static_option)
    if(EXISTS ${library_folder}/libVelmora.a)
        set(static_option --static)
    endif()
    run(pkg-config ${static_option} --cflags --libs velmora)
    string(STRIP "${output}" flags)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(result EQUAL 0)
        file(MAKE_DIRECTORY ${WORK}/build)
        run(${CXX} -std=c++20 ${here}/consumer/main.cpp ${flags} ${static_runtime}
             -o ${program})
    endif()
    set(run_environment ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${library_folder})
else()
    message(FATAL_ERROR "unknown MODE=${MODE}")
endif()

if(OBJDUMP AND result EQUAL 0)
    # Tools whose output is parsed run in the C locale, untranslated.
    run(${CMAKE_COMMAND} -E env LC_ALL=C ${OBJDUMP} -p ${program})
    foreach(name IN LISTS IMPORTS)
        string(FIND "${output}" " ${name}\n" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the consumer does not import ${name}:\n${output}")
        endif()
    endforeach()
endif()
if(WINDOWS)
    set(run_environment)
    if(result EQUAL 0 AND EXISTS ${prefix}/bin/Velmora.dll)  # (none beside a static one)
        file(COPY ${prefix}/bin/Velmora.dll DESTINATION ${WORK}/build)
    endif()
endif()
list(APPEND run_environment ${RUNNER})
if(result EQUAL 0)
    run(${run_environment} ${program})
    string(REPLACE "\r\n" "\n" output "${output}")
    if(result EQUAL 0 AND NOT output STREQUAL "all four entry points agree\n")
        message(FATAL_ERROR "the consumer said: ${output}")
    endif()
endif()

if(BREAK AND result EQUAL 0)
    message(FATAL_ERROR "the consumer built and ran against a package with a damaged ${BREAK}")
elseif(BREAK)
    message(STATUS "the consumer failed, as it must with a damaged ${BREAK}:\n${output}")
endif()
