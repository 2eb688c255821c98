# Hardened as a distribution builds its packages: position-independent executables, stack
# protector, stack-clash protection, checked buffer functions, and full RELRO with
# immediate binding. (Sanitizer builds keep their own instrumentation instead.) Control-flow
# protection is left out: Debian 12's own start files and runtime carry no IBT/SHSTK
# marking, so the linker would drop it from every binary anyway.
if(NOT WIN32 AND NOT VELMORA_SANITIZE)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    velmora_supported_flags(COMPILE protection -fstack-protector-strong
                                    -fstack-clash-protection)
    velmora_supported_flags(LINK relro -Wl,-z,relro -Wl,-z,now)
    add_compile_options(${protection} $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    add_link_options(${relro})
endif()
