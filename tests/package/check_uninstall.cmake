# cmake -P check_uninstall.cmake: the uninstall target removes what the install wrote, and
# nothing else. Into a prefix (its path with a space, a letter beyond ASCII and brackets,
# which a file(GLOB) pattern would take for a set of letters) that holds a file of its own in
# a folder the install also uses, and an empty folder of its own that the install puts files
# in, the tree is installed, installed again over itself (which makes no folder), given
# another's file in a folder that the install made, and uninstalled: exactly the prefix's own
# folders and file are left, and that file with its folder. Into a prefix
# that is not there, nor the folder above it, the install makes both, and the uninstall
# removes both; and the same under DESTDIR, in a staging folder that is not there either.
#   -DSOURCE=<Velmora's sources> -DWORK=<scratch folder> -DCXX=<compiler>
#   -DTOOLCHAIN=file -DRUNNER=command (optional, for a cross build: cross_target.cmake)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/run_or_fail.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)
set(build ${WORK}/build)
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
    ${toolchain_arguments} -DVELMORA_BUILD_TESTS=OFF)
run(${CMAKE_COMMAND} --build ${build})

# tree(variable folder): every path under the folder, relative to it, sorted. (The folder's
# name as a file(GLOB) pattern, which takes each of []*? for a letter.)
function(tree variable folder)
    string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${folder}")
    file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE "${folder}" "${pattern}/*")
    list(SORT paths)
    set(${variable} "${paths}" PARENT_SCOPE)
endfunction()

set(prefix "${WORK}/prefix ä [b]")
file(MAKE_DIRECTORY "${prefix}/lib" "${prefix}/share/doc/other")
file(WRITE "${prefix}/share/doc/other/README" "the prefix's own\n")
tree(before "${prefix}")
run(${CMAKE_COMMAND} --install ${build} --prefix "${prefix}")
if(NOT EXISTS "${prefix}/bin/Tovrin" OR NOT EXISTS "${prefix}/share/doc/velmora/LICENSE")
    message(FATAL_ERROR "the install wrote no Tovrin or no LICENSE into ${prefix}:\n${output}")
endif()
run(${CMAKE_COMMAND} --install ${build} --prefix "${prefix}")
# Another's file, put in a folder that the install made: it stays, and so does that folder.
file(WRITE "${prefix}/bin/another's" "another's own\n")
list(APPEND before "bin" "bin/another's")
list(SORT before)
run(${CMAKE_COMMAND} --build ${build} --target uninstall)
tree(after "${prefix}")
if(NOT after STREQUAL before)
    string(REPLACE ";" "\n  " before "${before}")
    string(REPLACE ";" "\n  " after "${after}")
    message(FATAL_ERROR "installed twice and uninstalled, the prefix held\n  ${before}\n"
                        "before, and holds\n  ${after}\nnow:\n${output}")
endif()
message(STATUS "installed twice and uninstalled: the prefix's own are left, and nothing more")

set(above "${WORK}/made by ä b")
set(prefix "${above}/the install")
run(${CMAKE_COMMAND} --install ${build} --prefix "${prefix}")
if(NOT EXISTS "${prefix}/bin/Tovrin")
    message(FATAL_ERROR "the install wrote no Tovrin into ${prefix}:\n${output}")
endif()
run(${CMAKE_COMMAND} --build ${build} --target uninstall)
if(EXISTS "${above}")
    tree(left "${above}")
    string(REPLACE ";" "\n  " left "${left}")
    message(FATAL_ERROR "uninstalled, a prefix that the install made leaves ${above}, with\n"
                        "  ${left}\n${output}")
endif()
message(STATUS "a prefix that the install made, and the folder above it, are gone again")

# Staged under DESTDIR, it is uninstalled under the same DESTDIR, down to the staging folder,
# which is the stager's own.
set(stage "${WORK}/stage ä b")
run(${CMAKE_COMMAND} -E env "DESTDIR=${stage}" ${CMAKE_COMMAND} --install ${build}
    --prefix /opt/velmora)
if(NOT EXISTS "${stage}/opt/velmora/bin/Tovrin")
    message(FATAL_ERROR "a DESTDIR install wrote no Tovrin into ${stage}/opt/velmora:\n${output}")
endif()
run(${CMAKE_COMMAND} -E env "DESTDIR=${stage}" ${CMAKE_COMMAND} --build ${build}
    --target uninstall)
tree(left "${stage}")
if(NOT IS_DIRECTORY "${stage}" OR left)
    string(REPLACE ";" "\n  " left "${left}")
    message(FATAL_ERROR "uninstalled under DESTDIR, the staging folder ${stage} holds\n"
                        "  ${left}\n${output}")
endif()
message(STATUS "staged under DESTDIR and uninstalled there: the staging folder is left empty")
file(REMOVE_RECURSE ${WORK})
