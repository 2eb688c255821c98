# Cross-build for 64-bit ARM Linux (arm64), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VELMORA_TRIPLET aarch64-linux-gnu)
set(VELMORA_QEMU qemu-aarch64)
set(VELMORA_LOADER /lib/ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
