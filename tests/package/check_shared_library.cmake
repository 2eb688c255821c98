# cmake -P check_shared_library.cmake: the shared library exports exactly the four entry
# points' decorated names, and needs no library at load time but the C library (whatever
# the target's compiler runtime gives it, division on 32-bit ARM say, is linked in).
#   -DNM=nm -DOBJDUMP=objdump -DLIBRARY=libVelmora.so.1.0.0
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/defined_symbols.cmake)

defined_symbols(exported ${NM} ${LIBRARY} --dynamic)
set(expected _Z3addii _Z4aaddii _Z5unaddii _Z6unaaddii)
if(NOT exported STREQUAL expected)
    message(FATAL_ERROR "the library exports ${exported}, not ${expected}:\n${output}")
endif()

run(${CMAKE_COMMAND} -E env LC_ALL=C ${OBJDUMP} -p ${LIBRARY})
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${output}")
list(TRANSFORM needed REPLACE "^NEEDED +" "")
list(TRANSFORM needed STRIP)
foreach(library IN LISTS needed)
    if(NOT library MATCHES "^libc\\.so\\.[0-9]+$")
        message(FATAL_ERROR "the library needs ${library} at load time:\n${output}")
    endif()
endforeach()
message(STATUS "the library exports ${exported} and needs ${needed}")
