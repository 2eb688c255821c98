# One INTERFACE target carries the warning set; every target links it PRIVATE.
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(VELMORA_WARNINGS_AS_ERRORS)
    target_compile_options(velmora_warnings INTERFACE -Werror)
endif()
