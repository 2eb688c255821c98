# Run by the install of a CMake package whose folder is absolute (-DCMAKE_INSTALL_LIBDIR=
# /opt/lib), which includes it with
#   velmora_targets  the installed VelmoraTargets.cmake, DESTDIR included
# Such a package cannot find its prefix from its own place, so install(EXPORT) writes the
# prefix given at configure time into it. The prefix that holds the headers is the install's
# own (cmake --install --prefix), made absolute from the folder the install runs in, as CMake
# takes a relative one. The line is rewritten whatever prefix it names, so that a second
# install, which may find the file up to date and keep the first one's, names its own too.
get_filename_component(velmora_import_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
file(READ "${velmora_targets}" velmora_targets_text)
set(velmora_prefix_line "set\\(_IMPORT_PREFIX \"[^\"\n]*\"\\)")
if(NOT velmora_targets_text MATCHES "${velmora_prefix_line}")
    message(FATAL_ERROR "no set(_IMPORT_PREFIX \"...\") in ${velmora_targets}")
endif()
string(REGEX REPLACE "${velmora_prefix_line}"
       "set(_IMPORT_PREFIX \"${velmora_import_prefix}\")" velmora_targets_text
       "${velmora_targets_text}")
file(WRITE "${velmora_targets}" "${velmora_targets_text}")
