# The DLL's exports in the platform's own decoration (Visual C++'s), from the one list in
# arithmetic/windows/Velmora.def, and the two import libraries that bind to them:
# libVelmora.dll.a for MinGW (its entries carry the GNU names, so a MinGW caller that
# includes the header binds without knowing), and Velmora.lib for Visual C++.
set(exports_def ${CMAKE_CURRENT_SOURCE_DIR}/windows/Velmora.def)
target_sources(Velmora PRIVATE ${exports_def})
# The .def alone says what is exported: the header's export macro marks nothing here.
target_compile_definitions(Velmora PRIVATE VELMORA_EXPORT=)

# The import library that GNU ld writes from the .def names the exported (Visual C++)
# symbols, which a MinGW caller does not reference. dlltool writes one whose entries are
# the GNU names, each importing its exported name ("internal == exported"), over it.
# (ld itself reads "==" too, but then sorts the export table by the internal names, and
# GetProcAddress, which searches that table by halves, misses some of them.)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports_def})
file(STRINGS ${exports_def} def_lines)
set(gnu_def "")
foreach(line IN LISTS def_lines)
    if(line MATCHES "^[ \t]*([^ \t=;]+)=([^ \t;]+)[ \t]*$")
        string(APPEND gnu_def "    ${CMAKE_MATCH_2} == ${CMAKE_MATCH_1}\n")
    elseif(NOT line MATCHES "^[ \t]*;")
        string(APPEND gnu_def "${line}\n")
    endif()
endforeach()
set(gnu_def_file ${CMAKE_CURRENT_BINARY_DIR}/Velmora-mingw.def)
file(GENERATE OUTPUT ${gnu_def_file} CONTENT "${gnu_def}")

if(NOT CMAKE_DLLTOOL)
    string(REGEX REPLACE "g\\+\\+(-posix|-win32)?(\\.exe)?$" "dlltool" dlltool_guess
           ${CMAKE_CXX_COMPILER})
    find_program(CMAKE_DLLTOOL NAMES ${dlltool_guess} dlltool REQUIRED)
endif()
# dlltool names the archive's members and symbols after the path it is given for the
# library, so it runs in the library's folder with the bare file name: the archive is then
# the same wherever the build is.
add_custom_command(TARGET Velmora POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} -d ${gnu_def_file} -l $<TARGET_LINKER_FILE_NAME:Velmora>
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:Velmora>
    COMMENT "Writing the MinGW import library libVelmora.dll.a" VERBATIM)

find_program(VELMORA_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15
    DOC "llvm-dlltool, which writes the Visual C++ import library Velmora.lib")
if(VELMORA_LLVM_DLLTOOL)
    set(msvc_import_library $<TARGET_LINKER_FILE_DIR:Velmora>/Velmora.lib)
    add_custom_command(TARGET Velmora POST_BUILD
        COMMAND ${VELMORA_LLVM_DLLTOOL} -m ${VELMORA_DLLTOOL_MACHINE} -d ${exports_def}
                -l ${msvc_import_library}
        COMMENT "Writing the Visual C++ import library Velmora.lib" VERBATIM)
    if(VELMORA_INSTALL)
        install(FILES ${msvc_import_library} DESTINATION ${CMAKE_INSTALL_LIBDIR}
            COMPONENT development)
    endif()
else()
    message(WARNING "llvm-dlltool not found: no Velmora.lib for Visual C++ callers")
endif()
