# Cross-build for 64-bit RISC-V Linux (riscv64), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(VELMORA_TRIPLET riscv64-linux-gnu)
set(VELMORA_QEMU qemu-riscv64)
set(VELMORA_LOADER /lib/ld-linux-riscv64-lp64d.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
