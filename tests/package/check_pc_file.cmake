# cmake -P check_pc_file.cmake: velmora.pc names the library folder as it was given, also
# when CMAKE_INSTALL_LIBDIR is an absolute path outside the prefix; and it writes each path
# as pkg-config reads it back, whatever the checkout's own path is: the folders here hold a
# space and a quote, which a shell (and pkg-config) would otherwise split or take as its own.
# (Not a backslash: CMake takes one in a folder's path as a separator, and writes a slash.)
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DTOOLCHAIN=file (optional, for a cross build: cross_target.cmake)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(libdir "${WORK}/else where/it's/lib")
set(includedir "head ers/it's")

include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)

run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
    ${toolchain_arguments}
    -DVELMORA_BUILD_TESTS=OFF "-DCMAKE_INSTALL_LIBDIR=${libdir}"
    "-DCMAKE_INSTALL_INCLUDEDIR=${includedir}")
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${CMAKE_COMMAND} --install ${WORK}/build --prefix ${WORK}/prefix --component development)
set(ENV{PKG_CONFIG_LIBDIR} "${libdir}/pkgconfig")
run(pkg-config --libs --cflags velmora)
string(STRIP "${output}" flags)
# The flags as a shell reads them: pkg-config escapes what a shell would split or take.
separate_arguments(arguments UNIX_COMMAND "${flags}")
if(NOT arguments STREQUAL "-I${WORK}/prefix/${includedir};-L${libdir};-lVelmora")
    message(FATAL_ERROR "velmora.pc gives: ${flags}")
endif()
