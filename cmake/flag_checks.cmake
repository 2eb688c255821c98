# Flags that belong to one toolchain (GNU ld's -z and --as-needed, GCC's hardening options)
# are used only where the compiler and linker in use take them.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# velmora_supported_flags(COMPILE|LINK result flags...): sets ${result} to those of the
# flags that the C++ compiler (COMPILE) or the linker (LINK) takes.
function(velmora_supported_flags kind result)
    set(supported)
    foreach(flag IN LISTS ARGN)
        string(MAKE_C_IDENTIFIER "VELMORA_${kind}_HAS${flag}" known)
        if(kind STREQUAL "COMPILE")
            check_cxx_compiler_flag("${flag}" ${known})
        else()
            check_linker_flag(CXX "${flag}" ${known})
        endif()
        if(${known})
            list(APPEND supported "${flag}")
        endif()
    endforeach()
    set(${result} "${supported}" PARENT_SCOPE)
endfunction()
