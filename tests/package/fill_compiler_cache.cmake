# cmake -P fill_compiler_cache.cmake: builds Velmora and Tovrin once as an outside project,
# through the compiler cache that the other outside projects then find filled, and removes
# the build.
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DCOMPILER_LAUNCHER=<ccache> -DCOMPILER_CACHE=<folder>, and the rest of cross_target.cmake's
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
    ${toolchain_arguments} -DVELMORA_BUILD_TESTS=OFF)
run(${CMAKE_COMMAND} --build ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
