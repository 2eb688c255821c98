# Cross-build for 32-bit x86 Linux (i386) with Debian's i686 cross compiler; the programs
# run on this x86-64 machine as they are, with the i386 C library (libc6:i386).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELMORA_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
