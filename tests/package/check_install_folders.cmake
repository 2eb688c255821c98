# cmake -P check_install_folders.cmake: which install folders the configure step refuses. A
# folder that leads out of the prefix is refused where something installed must find it from
# the prefix: the library and header folders always, and the program's folder only where the
# installed Tovrin finds its library from its own (a relocatable build of a shared library).
# A static or a non-relocatable build needs nothing beside its program, and takes such a
# folder. ".." itself leads out of the prefix as "../lib" does.
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DTOOLCHAIN=file (optional, for a cross build: cross_target.cmake)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)
set(RUN_MAY_FAIL ON)

# Each case: its name, what the configure step must do (refused KIND, or accepted), then its
# settings, words separated by '|'.
set(cases
    "libdir_that_is_dotdot refused LIBDIR -DCMAKE_INSTALL_LIBDIR=.."
    "includedir_that_is_dotdot refused INCLUDEDIR -DCMAKE_INSTALL_INCLUDEDIR=.."
    "bindir_that_is_dotdot refused BINDIR -DCMAKE_INSTALL_BINDIR=.."
    "bindir_out_of_the_prefix_static accepted - -DCMAKE_INSTALL_BINDIR=../bin|-DBUILD_SHARED_LIBS=OFF"
    "bindir_out_of_the_prefix_not_relocatable accepted - -DCMAKE_INSTALL_BINDIR=../bin|-DTOVRIN_RELOCATABLE=OFF")
set(failures "")
foreach(case IN LISTS cases)
    separate_arguments(words UNIX_COMMAND "${case}")
    list(GET words 0 name)
    list(GET words 1 expected)
    list(GET words 2 kind)
    list(GET words 3 settings)
    string(REPLACE "|" ";" settings "${settings}")
    run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/${name} -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
        ${toolchain_arguments} -DVELMORA_BUILD_TESTS=OFF ${settings})
    if(expected STREQUAL "refused")
        if(result EQUAL 0 OR NOT output MATCHES "CMAKE_INSTALL_${kind} is \"\\.\\.\", which leads out of the")
            string(APPEND failures "${name}: not refused as it must be (exit ${result}):\n${output}\n")
        endif()
    elseif(NOT result EQUAL 0)
        string(APPEND failures "${name}: refused, where it must be taken:\n${output}\n")
    endif()
    file(REMOVE_RECURSE ${WORK}/${name})
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
list(LENGTH cases count)
message(STATUS "each of the ${count} sets of install folders refused or taken as it must be")
