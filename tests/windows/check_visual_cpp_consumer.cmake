# cmake -P check_visual_cpp_consumer.cmake: a CMake project of the Visual C++ ABI (clang for
# a *-windows-msvc target, linked by lld-link) finds the installed tree's package, links
# through what it names, and runs under Wine with the DLL beside it.
#   -DPREFIX=<installed tree> -DWORK=<scratch folder> -DCLANGXX=clang++ -DTARGET=<triple>
#   -DLLD_LINK=lld-link -DKERNEL32_LIBRARY=<an import library of kernel32's ExitProcess>
#   -DRUNNER=command (the Wine runner)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../package/run_or_fail.cmake)

# No SDK: the compiler checks compile without linking, and no system library is named.
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/callers/package_consumer -B ${WORK}
    -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows
    -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_CXX_COMPILER_TARGET=${TARGET}
    -DCMAKE_LINKER=${LLD_LINK} -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
    -DCMAKE_CXX_STANDARD_LIBRARIES= -DKERNEL32_LIBRARY=${KERNEL32_LIBRARY}
    -DVelmora_DIR=${PREFIX}/lib/cmake/Velmora -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(${CMAKE_COMMAND} --build ${WORK})
file(COPY ${PREFIX}/bin/Velmora.dll DESTINATION ${WORK})
run(${RUNNER} ${WORK}/consumer.exe)
message(STATUS "a Visual C++-ABI CMake project binds through the installed package")
