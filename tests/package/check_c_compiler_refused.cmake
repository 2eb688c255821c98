# cmake -P check_c_compiler_refused.cmake: the header, compiled as C, stops the compiler with
# its own error, which says that the library is for C++ callers, rather than compiling and
# leaving the caller with a link that fails.
#   -DCOMPILER=<the C++ compiler, which compiles C with -x c> -DINCLUDE=<the include folder>
#   -DWORK=<scratch folder>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/caller.c "#include <velmora/arithmetic.hpp>\nint main(void) { return add(2, 3); }\n")
execute_process(COMMAND ${COMPILER} -x c -fsyntax-only -I${INCLUDE} ${WORK}/caller.c
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0 OR NOT out MATCHES "is a C\\+\\+ header: Velmora is a library for C\\+\\+ callers")
    message(FATAL_ERROR "a C compiler was not stopped by the header as it should be "
                        "(exit ${status}):\n${out}")
endif()
message(STATUS "stopped, as it must be:\n${out}")
