# Cross-build for 64-bit little-endian MIPS Linux (mips64el), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(VELMORA_TRIPLET mips64el-linux-gnuabi64)
set(VELMORA_QEMU qemu-mips64el)
set(VELMORA_LOADER /lib64/ld.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
