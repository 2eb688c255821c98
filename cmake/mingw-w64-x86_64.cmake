# Cross-build for 64-bit Windows with Debian's mingw-w64; programs built here run under
# 64-bit Wine, in a Wine prefix of their own, for the tests.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMORA_MINGW_TRIPLET x86_64-w64-mingw32)
set(VELMORA_WINE_RUNNER run-under-wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-cross.cmake)
