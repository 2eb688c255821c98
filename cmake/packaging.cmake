# Packages, with CPack: on Linux a relocatable .tar.gz (the program finds the library beside
# it through $ORIGIN); on Windows a .zip of the program and the library side by side, with
# the import libraries and headers. Debian packages are built from debian/ instead.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The Tovrin and Velmora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "integer arithmetic at the console, and its library")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmora COMPONENT runtime)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME windows-x86)
else()
    set(CPACK_GENERATOR TGZ)
endif()

include(CPack)
