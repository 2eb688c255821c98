# Cross-build for 32-bit ARM Linux with hardware floating point (armhf), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VELMORA_TRIPLET arm-linux-gnueabihf)
set(VELMORA_QEMU qemu-arm)
set(VELMORA_LOADER /lib/ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
