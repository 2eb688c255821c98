# velmora_wine_build_runner(FILE RUNNER PREFIX): writes FILE, a shell script that runs
# RUNNER (cmake/run-under-wine or run-under-wine64) with its arguments, in the Wine prefix
# PREFIX unless WINEPREFIX is set. The Windows toolchains make one in each build folder, with
# a prefix in that folder, so that each build runs its programs in a prefix of its own.
#
# As a script (cmake -DFILE=... -DRUNNER=... -DPREFIX=... -P wine_build_runner.cmake) it
# writes one too: the Windows tests check that a path with a space, a quote or a letter
# beyond ASCII reaches the runner whole.
function(velmora_wine_build_runner file runner prefix)
    # Each path in single quotes, a quote in it as '\''.
    foreach(path runner prefix)
        string(REPLACE "'" "'\\''" quoted "${${path}}")
        set(${path}_quoted "'${quoted}'")
    endforeach()
    file(CONFIGURE OUTPUT "${file}" @ONLY CONTENT [[#!/bin/sh
# Runs a Windows program of this build under Wine, in this build's own Wine prefix unless
# WINEPREFIX is set (written by the Windows toolchain file).
if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=@prefix_quoted@
fi
export WINEPREFIX
exec @runner_quoted@ "$@"
]])
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    velmora_wine_build_runner("${FILE}" "${RUNNER}" "${PREFIX}")
endif()
