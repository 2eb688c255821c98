# cmake -P check_visual_cpp_consumer.cmake: a CMake project of the Visual C++ ABI (clang for
# a *-windows-msvc target, linked by lld-link) finds the installed tree's package, links
# through what it names, and runs under Wine with the DLL beside it.
#   -DPREFIX=<installed tree> -DWORK=<scratch folder> -DCLANGXX=clang++ -DTARGET=<triple>
#   -DLLD_LINK=lld-link -DKERNEL32_LIBRARY=<an import library of kernel32's ExitProcess>
#   -DRUNNER=command (the Wine runner)
#   -DWITHOUT_VELMORA_LIB=ON (optional): a copy of the tree without Velmora.lib, which the
#   package must refuse to such a caller, naming the file, rather than hand it the import
#   library of MinGW's names.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../package/run_or_fail.cmake)
if(WITHOUT_VELMORA_LIB)
    file(COPY ${PREFIX}/ DESTINATION ${WORK}/tree)
    set(PREFIX ${WORK}/tree)
    file(REMOVE ${PREFIX}/lib/Velmora.lib)
    set(RUN_MAY_FAIL ON)
endif()

# No SDK: the compiler checks compile without linking, and no system library is named.
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/callers/package_consumer -B ${WORK}
    -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows
    -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_CXX_COMPILER_TARGET=${TARGET}
    -DCMAKE_LINKER=${LLD_LINK} -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
    -DCMAKE_CXX_STANDARD_LIBRARIES= -DKERNEL32_LIBRARY=${KERNEL32_LIBRARY}
    -DVelmora_DIR=${PREFIX}/lib/cmake/Velmora -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
if(WITHOUT_VELMORA_LIB)
    # (CMake wraps the package's message: its lines are joined again first.)
    string(REGEX REPLACE "[ \n]+" " " joined "${output}")
    string(FIND "${joined}" "a Visual C++-ABI caller needs ${PREFIX}/lib/Velmora.lib, which this tree lacks" at)
    if(result EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "a tree without Velmora.lib was not refused as it must be "
                            "(exit ${result}):\n${output}")
    endif()
    message(STATUS "refused, as it must be:\n${output}")
    return()
endif()
run(${CMAKE_COMMAND} --build ${WORK})
file(COPY ${PREFIX}/bin/Velmora.dll DESTINATION ${WORK})
run(${RUNNER} ${WORK}/consumer.exe)
message(STATUS "a Visual C++-ABI CMake project binds through the installed package")
