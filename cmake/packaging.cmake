# Packages, with CPack: on Linux a relocatable .tar.gz (the program finds the library beside
# it through $ORIGIN); on Windows a .zip of the program and the library side by side, with
# the import libraries and headers. Debian packages are built from debian/ instead.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The Tovrin and Velmora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "integer arithmetic at the console, and its library")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The Windows binaries are stripped as they are linked (a strip afterwards would write the
# time into their headers).
if(NOT WIN32)
    set(CPACK_STRIP_FILES ON)
endif()
set(CPACK_SOURCE_GENERATOR "")

# With the program's licence, Unicode's, for the table of joining classes that Tovrin is
# built with, which is generated from Unicode's data files.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/LICENSE.Unicode
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmora COMPONENT runtime)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME windows-${VELMORA_WINDOWS_MACHINE})
else()
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
endif()
# A static build's archive holds libVelmora.a instead of the shared library, and is named
# apart (velmora-1.0.0-Linux-static.tar.gz), so that neither is taken for the other.
if(NOT VELMORA_SHARED)
    string(APPEND CPACK_SYSTEM_NAME -static)
endif()

# Archives whose bytes depend on nothing but their files, written again by a script of ours.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    # (CPack hands its scripts only the variables named CPACK_*.)
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/reproducible_archives.cmake)
    set(CPACK_VELMORA_PYTHON ${Python3_EXECUTABLE})
    set(CPACK_VELMORA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
else()
    # Said when cpack runs, which is when it matters: a build that makes no archive (a Debian
    # package build, whose cross and nocheck builds have no Python) has no use for it.
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/archives_not_reproducible.cmake)
endif()

include(CPack)
