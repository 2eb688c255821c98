# Cross-build for 64-bit big-endian IBM Z Linux (s390x), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VELMORA_TRIPLET s390x-linux-gnu)
set(VELMORA_QEMU qemu-s390x)
set(VELMORA_LOADER /lib/ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
