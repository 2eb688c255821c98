# Cross-build for 64-bit little-endian POWER Linux (ppc64el), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(VELMORA_TRIPLET powerpc64le-linux-gnu)
set(VELMORA_QEMU qemu-ppc64le)
set(VELMORA_LOADER /lib64/ld64.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
