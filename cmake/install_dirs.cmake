# The install folders as this project uses them. A relative folder lies under the prefix and
# is taken in its normal form ("./lib" and "lib/" as "lib", "./" as "."), since the CMake
# package and velmora.pc count the steps from their own folder up to the prefix. A relative
# folder that leads out of the prefix ("../lib") is refused where an installed file must find
# it from the prefix: once the tree is moved, nothing inside it can tell where that folder
# went. Absolute folders are used as they are given.
set(folders_found_from_the_prefix LIBDIR INCLUDEDIR)
if(WIN32)
    list(APPEND folders_found_from_the_prefix BINDIR)  # Velmora.dll, as the package names it
elseif(TOVRIN_RELOCATABLE AND VELMORA_SHARED)
    list(APPEND folders_found_from_the_prefix BINDIR)  # Tovrin finds the library from there
endif()
foreach(kind BINDIR LIBDIR INCLUDEDIR)
    set(folder "${CMAKE_INSTALL_${kind}}")
    if(IS_ABSOLUTE "${folder}")
        continue()
    endif()
    cmake_path(NORMAL_PATH folder)
    string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
    if(VELMORA_INSTALL AND kind IN_LIST folders_found_from_the_prefix
       AND folder MATCHES "^\\.\\.(/|$)")
        if(kind STREQUAL "BINDIR" AND NOT WIN32)
            set(finder "The installed Tovrin finds its library from its own folder, through \
the prefix (TOVRIN_RELOCATABLE; turn it off to leave that to the system's search path)")
        else()
            set(finder "The installed CMake package and velmora.pc find this folder from the \
prefix")
        endif()
        message(FATAL_ERROR
            "CMAKE_INSTALL_${kind} is \"${CMAKE_INSTALL_${kind}}\", which leads out of the "
            "install prefix. ${finder}, and a tree that is moved takes only what lies under "
            "its prefix with it. Give a folder under the prefix, or an absolute path.")
    endif()
    set(CMAKE_INSTALL_${kind} "${folder}")
endforeach()
