# For the scripts that build outside projects: -DTOOLCHAIN=file and -DRUNNER=command (its
# words separated by '|'), both optional, describe a cross build. This sets
# ${toolchain_arguments} for the outside project's configure step, ${cross_arguments} to
# hand the same two settings on to another such script, and ${RUNNER} to the command list
# that runs its programs (empty for a native build).
set(cross_arguments -DTOOLCHAIN=${TOOLCHAIN} "-DRUNNER=${RUNNER}")
set(toolchain_arguments)
if(TOOLCHAIN)
    set(toolchain_arguments -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
string(REPLACE "|" ";" RUNNER "${RUNNER}")
