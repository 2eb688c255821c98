# Cross-build for 32-bit Windows with Debian's mingw-w64; programs built here run under Wine,
# in a 32-bit Wine prefix, for the tests.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELMORA_MINGW_TRIPLET i686-w64-mingw32)
set(VELMORA_WINE_RUNNER run-under-wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-cross.cmake)
