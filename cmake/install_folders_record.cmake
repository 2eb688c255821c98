# Run by the install twice (uninstall.cmake's rules), for every component:
#   velmora_install_step look: first of all, with velmora_install_folders (the folders the
#     install puts files in, relative to its prefix or absolute): notes each of them, and each
#     folder above one, that is not there yet, in velmora_install_folders_missing.
#   velmora_install_step list: last of all, with velmora_install_record_folder (where CMake
#     writes install_manifest.txt): writes install_folders.txt there (install_folders_<c>.txt
#     for a component's install, as CMake names its list of files), the folders this install
#     made and put its files in, for the uninstall to remove once they are empty.
# Like the list of files, the folders are named as they will be once a tree staged under
# DESTDIR is in place, without DESTDIR; the folder that DESTDIR names is the stager's own.

if(velmora_install_step STREQUAL "look")
    get_filename_component(velmora_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    set(velmora_install_folders_missing "")
    foreach(velmora_folder IN LISTS velmora_install_folders)
        if(NOT IS_ABSOLUTE "${velmora_folder}")
            set(velmora_folder "${velmora_prefix}/${velmora_folder}")
        endif()
        get_filename_component(velmora_folder "${velmora_folder}" ABSOLUTE)
        # Up to the first folder that is there: the install makes none above it.
        while(NOT EXISTS "$ENV{DESTDIR}${velmora_folder}"
              AND NOT IS_SYMLINK "$ENV{DESTDIR}${velmora_folder}")
            get_filename_component(velmora_above "${velmora_folder}" DIRECTORY)
            if(velmora_above STREQUAL velmora_folder)
                break()
            endif()
            list(APPEND velmora_install_folders_missing "${velmora_folder}")
            set(velmora_folder "${velmora_above}")
        endwhile()
    endforeach()
    return()
endif()

if(NOT velmora_install_step STREQUAL "list")
    message(FATAL_ERROR "install_folders_record.cmake: no step \"${velmora_install_step}\"")
endif()
set(velmora_record "install_folders.txt")
if(CMAKE_INSTALL_COMPONENT)
    set(velmora_record "install_folders_${CMAKE_INSTALL_COMPONENT}.txt")
endif()
set(velmora_record "${velmora_install_record_folder}/${velmora_record}")
# The folders this install made, and those an earlier install of this tree made that are
# still there (installed again over it, an install finds its folders there and makes none).
set(velmora_made ${velmora_install_folders_missing})
if(EXISTS "${velmora_record}")
    file(READ "${velmora_record}" velmora_earlier)
    string(REPLACE "\n" ";" velmora_earlier "${velmora_earlier}")
    list(APPEND velmora_made ${velmora_earlier})
endif()
# Of those, the ones that hold a file of this install, at any depth: another install's
# folders are not this one's to remove.
set(velmora_files "")
foreach(velmora_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    get_filename_component(velmora_file "${velmora_file}" ABSOLUTE)
    list(APPEND velmora_files "${velmora_file}")
endforeach()
set(velmora_listed "")
foreach(velmora_folder IN LISTS velmora_made)
    if(NOT IS_DIRECTORY "$ENV{DESTDIR}${velmora_folder}"
       OR IS_SYMLINK "$ENV{DESTDIR}${velmora_folder}")
        continue()
    endif()
    string(LENGTH "${velmora_folder}/" velmora_length)
    foreach(velmora_file IN LISTS velmora_files)
        string(SUBSTRING "${velmora_file}" 0 ${velmora_length} velmora_start)
        if(velmora_start STREQUAL "${velmora_folder}/")
            list(APPEND velmora_listed "${velmora_folder}")
            break()
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES velmora_listed)
list(SORT velmora_listed)
string(REPLACE ";" "\n" velmora_listed "${velmora_listed}")
file(WRITE "${velmora_record}" "${velmora_listed}")
