# What the Linux cross toolchains share; each toolchain file sets VELMORA_TRIPLET (Debian's
# name of the target, as its cross compilers are named) and, for a target that this machine
# cannot run itself, VELMORA_QEMU (the qemu-user program that runs it). Programs built here
# run under CMAKE_CROSSCOMPILING_EMULATOR in every test that runs them.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${VELMORA_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VELMORA_TRIPLET}-g++)

# Debian's cross compilers keep the target's libraries in /usr/<triplet>; multiarch
# packages of the target (libc6:<arch> and the like) put theirs in /usr/lib/<triplet>.
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(VELMORA_QEMU)
    find_program(VELMORA_QEMU_PROGRAM ${VELMORA_QEMU} REQUIRED)
    # qemu-user finds the target's loader and libraries in the multiarch folders when the
    # target's C library is installed there; otherwise in the cross toolchain's folder,
    # named with -L. (The two mixed, -L with a multiarch C library, hang in fork.)
    if(EXISTS ${VELMORA_LOADER})
        set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_QEMU_PROGRAM})
    else()
        set(CMAKE_CROSSCOMPILING_EMULATOR ${VELMORA_QEMU_PROGRAM} -L /usr/${VELMORA_TRIPLET})
    endif()
endif()
