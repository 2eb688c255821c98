# cmake -P check_c_compiler_refused.cmake: the header, compiled as C, stops the compiler with
# its own error, which says that the library is for C++ callers, rather than compiling and
# leaving the caller with a link that fails.
#   -DCOMPILER=<the C++ compiler, which compiles C with -x c> -DWORK=<scratch folder>
#   -DINCLUDE=<the include folders, the sources' and the build's (export.hpp)>
# Both folders are given, as an installed tree has both headers: with only the first, the
# compile would stop at the missing export.hpp whether the header stops it or not.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/caller.c "#include <velmora/arithmetic.hpp>\nint main(void) { return add(2, 3); }\n")
list(TRANSFORM INCLUDE PREPEND -I)
execute_process(COMMAND ${COMPILER} -x c -fsyntax-only ${INCLUDE} ${WORK}/caller.c
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0 OR NOT out MATCHES "error: (#error )?\"velmora/arithmetic.hpp is a C\\+\\+ header: Velmora is a library for C\\+\\+ callers\"")
    message(FATAL_ERROR "a C compiler was not stopped by the header as it should be "
                        "(exit ${status}):\n${out}")
endif()
message(STATUS "stopped, as it must be:\n${out}")
