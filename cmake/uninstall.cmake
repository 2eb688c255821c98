# The uninstall target: removes what the last install of this build tree wrote. CMake lists
# the files in install_manifest.txt; the install itself lists beside it, in
# install_folders.txt, the folders it made on the way (install_folders_record.cmake), and the
# uninstall removes those once they are empty (uninstall_files.cmake). A folder that was
# there before the install stays, empty or not, and so does one that holds another's file.
#
# Included before the first install rule: the install looks at its folders first, as its
# first rule, and lists the ones it made after its last (velmora_install_folders_listed).

# Every folder the install puts a file in, as the install rules name it (relative to the
# prefix, or absolute). A folder missing here that the install makes would be left behind,
# empty: the package test of the uninstall sees that.
set(velmora_install_folders
    "${CMAKE_INSTALL_BINDIR}"
    "${CMAKE_INSTALL_LIBDIR}"
    "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
    "${CMAKE_INSTALL_LIBDIR}/cmake/Velmora"
    "${CMAKE_INSTALL_INCLUDEDIR}/velmora"
    "${CMAKE_INSTALL_MANDIR}/man1"
    "${CMAKE_INSTALL_MANDIR}/man3"
    "${CMAKE_INSTALL_DATAROOTDIR}/doc/velmora")

# (Bracket arguments, so that a path with a quote, a backslash or a dollar sign is written
# into the install script as it is.)
install(CODE "
    set(velmora_install_step look)
    set(velmora_install_folders [==[${velmora_install_folders}]==])
    include([==[${PROJECT_SOURCE_DIR}/cmake/install_folders_record.cmake]==])
    " ALL_COMPONENTS)

# velmora_install_folders_listed(): the install's last rule, which lists the folders it made.
function(velmora_install_folders_listed)
    install(CODE "
        set(velmora_install_step list)
        set(velmora_install_record_folder [==[${PROJECT_BINARY_DIR}]==])
        include([==[${PROJECT_SOURCE_DIR}/cmake/install_folders_record.cmake]==])
        " ALL_COMPONENTS)
endfunction()

add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${PROJECT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/uninstall_files.cmake
    COMMENT "Removing what the last install of ${PROJECT_BINARY_DIR} wrote"
    VERBATIM)
