# The Windows machine that the build is for, named once for all that depends on it: the
# archive's name (x86 or x64: a program loads only a DLL of its own kind), llvm-dlltool's
# name of the machine for the import libraries, and clang's target for the Visual C++-ABI
# caller of the tests.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(VELMORA_WINDOWS_MACHINE x64)
    set(VELMORA_DLLTOOL_MACHINE i386:x86-64)
    set(VELMORA_MSVC_TARGET x86_64-pc-windows-msvc)
else()
    set(VELMORA_WINDOWS_MACHINE x86)
    set(VELMORA_DLLTOOL_MACHINE i386)
    set(VELMORA_MSVC_TARGET i686-pc-windows-msvc)
endif()
