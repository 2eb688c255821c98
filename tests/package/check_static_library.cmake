# cmake -P check_static_library.cmake: the static archive defines exactly the four entry
# points' decorated names as global symbols, and the program that links it needs no
# libVelmora and carries no library search path.
#   -DNM=nm -DOBJDUMP=objdump -DARCHIVE=libVelmora.a -DPROGRAM=Tovrin
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/defined_symbols.cmake)

defined_symbols(defined ${NM} ${ARCHIVE})
set(expected _Z3addii _Z4aaddii _Z5unaddii _Z6unaaddii)
if(NOT defined STREQUAL expected)
    message(FATAL_ERROR "the archive defines ${defined}, not ${expected}:\n${output}")
endif()

run(${CMAKE_COMMAND} -E env LC_ALL=C ${OBJDUMP} -p ${PROGRAM})
if(output MATCHES "NEEDED +libVelmora" OR output MATCHES "R(UN)?PATH ")
    message(FATAL_ERROR "the program still looks for a library:\n${output}")
endif()
message(STATUS "the archive defines ${defined}, and the program carries them")
