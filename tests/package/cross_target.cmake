# For the scripts that build outside projects: -DTOOLCHAIN=file and -DRUNNER=command (its
# words separated by '|'), both optional, describe a cross build. This sets
# ${toolchain_arguments} for the outside project's configure step, ${cross_arguments} to
# hand the same settings (and KNOWN_CHECKS and the compiler cache, below) on to another such
# script, and ${RUNNER} to the command list that runs its programs (empty for a native
# build).
set(cross_arguments -DTOOLCHAIN=${TOOLCHAIN} "-DRUNNER=${RUNNER}"
    -DKNOWN_CHECKS=${KNOWN_CHECKS})
set(toolchain_arguments)
if(TOOLCHAIN)
    set(toolchain_arguments -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
# -DKNOWN_CHECKS=file (optional): the calling build's answers to its flag checks, an initial
# cache for the outside project, which then asks none of them again.
if(KNOWN_CHECKS)
    list(APPEND toolchain_arguments -C ${KNOWN_CHECKS})
endif()
# -DCOMPILER_LAUNCHER=<ccache> -DCOMPILER_CACHE=<folder> (optional): the outside project's
# compiles go through ccache, with its cache in that folder, and the paths under the folder
# that holds it (where the outside projects are) are written relative to the build's own, so
# that a source that another outside project has compiled with the same flags is not
# compiled again.
if(COMPILER_LAUNCHER)
    list(APPEND toolchain_arguments -DCMAKE_CXX_COMPILER_LAUNCHER=${COMPILER_LAUNCHER})
    list(APPEND cross_arguments -DCOMPILER_LAUNCHER=${COMPILER_LAUNCHER}
                                -DCOMPILER_CACHE=${COMPILER_CACHE})
    get_filename_component(compiler_cache_base ${COMPILER_CACHE} DIRECTORY)
    set(ENV{CCACHE_DIR} ${COMPILER_CACHE})
    set(ENV{CCACHE_BASEDIR} ${compiler_cache_base})
    set(ENV{CCACHE_NOHASHDIR} true)
endif()
string(REPLACE "|" ";" RUNNER "${RUNNER}")
