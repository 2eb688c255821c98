# Packages, with CPack: on Linux a Debian package (cpack -G DEB) and a .tar.gz; on Windows a
# .zip of the program and the library side by side, with the import library and headers.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT "The Velmora developers <velmora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "integer arithmetic at the console, and its library")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tovrin reads two whole numbers and an operator key at the console, one key at a time,\n"
    "and writes the dialogue with its result. Velmora is its shared library of four\n"
    "32-bit arithmetic functions, with headers, a CMake package and a pkg-config file.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME windows-x86)
else()
    set(CPACK_GENERATOR "DEB;TGZ")
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmora COMPONENT runtime)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION math)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The package's own library, found in the staging tree for dpkg-shlibdeps.
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()

include(CPack)
