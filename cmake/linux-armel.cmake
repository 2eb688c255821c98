# Cross-build for 32-bit ARM Linux with software floating point (armel), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VELMORA_TRIPLET arm-linux-gnueabi)
set(VELMORA_QEMU qemu-arm)
set(VELMORA_LOADER /lib/ld-linux.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
