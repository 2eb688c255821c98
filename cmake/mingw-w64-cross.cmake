# What the Windows cross toolchains share; each toolchain file sets CMAKE_SYSTEM_PROCESSOR,
# VELMORA_MINGW_TRIPLET (the prefix of Debian's mingw-w64 tools for the target) and
# VELMORA_WINE_RUNNER (the script in this folder that runs the target's programs under Wine,
# for the tests). The posix thread model's compilers are used.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VELMORA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run through a runner in the build folder, in a Wine prefix there (the build's
# own, unless WINEPREFIX is set when they run).
include(${CMAKE_CURRENT_LIST_DIR}/wine_build_runner.cmake)
velmora_wine_build_runner(${CMAKE_BINARY_DIR}/${VELMORA_WINE_RUNNER}
                          ${CMAKE_CURRENT_LIST_DIR}/${VELMORA_WINE_RUNNER}
                          ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/${VELMORA_WINE_RUNNER})
