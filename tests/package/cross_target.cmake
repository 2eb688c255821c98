# For the scripts that build outside projects: -DTOOLCHAIN=file and -DRUNNER=command (its
# words separated by '|'), both optional, describe a cross build. This sets
# ${toolchain_arguments} for the outside project's configure step, ${cross_arguments} to
# hand the same settings (and KNOWN_CHECKS, below) on to another such script, and ${RUNNER} to the command list
# that runs its programs (empty for a native build).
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
string(REPLACE "|" ";" RUNNER "${RUNNER}")
