# Cross-build for 32-bit little-endian MIPS Linux (mipsel), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR mips)
set(VELMORA_TRIPLET mipsel-linux-gnu)
set(VELMORA_QEMU qemu-mipsel)
set(VELMORA_LOADER /lib/ld.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
