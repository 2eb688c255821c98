# Run by the install (cmake --install, or a package's), which includes it with
#   velmora_pc_template  velmora.pc as the configure wrote it, @pc_prefix@ left to fill in
#   velmora_pc_folder    the folder it goes to: absolute, or under the install's prefix
# Writes velmora.pc straight to its destination, naming the install's own prefix. It writes
# nothing into the build tree, which the install may not be able to write, and two installs
# of one tree at once cannot mix. As CMake does for the files it installs itself:
# - a relative prefix (cmake --install b --prefix stage) is taken from the folder the
#   install runs in, and written as an absolute path;
# - the file lands under DESTDIR, but the list of installed files (install_manifest.txt)
#   names it without DESTDIR, as it will be once the staged tree is in place;
# - an unchanged file is left alone and reported as up to date.

# The prefix as pkg-config reads it.
include(${CMAKE_CURRENT_LIST_DIR}/velmora_pc_escape.cmake)
get_filename_component(pc_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
velmora_pc_escape(pc_prefix)

set(velmora_pc_installed "${velmora_pc_folder}")
if(NOT IS_ABSOLUTE "${velmora_pc_installed}")
    set(velmora_pc_installed "${CMAKE_INSTALL_PREFIX}/${velmora_pc_installed}")
endif()
get_filename_component(velmora_pc_installed "${velmora_pc_installed}/velmora.pc" ABSOLUTE)
set(velmora_pc_written "$ENV{DESTDIR}${velmora_pc_installed}")

file(READ "${velmora_pc_template}" velmora_pc_text)
string(CONFIGURE "${velmora_pc_text}" velmora_pc_text @ONLY)
set(velmora_pc_present "")
if(EXISTS "${velmora_pc_written}" AND NOT IS_DIRECTORY "${velmora_pc_written}")
    file(READ "${velmora_pc_written}" velmora_pc_present)
endif()
if(velmora_pc_present STREQUAL velmora_pc_text)
    message(STATUS "Up-to-date: ${velmora_pc_written}")
else()
    message(STATUS "Installing: ${velmora_pc_written}")
    file(WRITE "${velmora_pc_written}" "${velmora_pc_text}")
    file(CHMOD "${velmora_pc_written}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
                                                         WORLD_READ)
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${velmora_pc_installed}")
