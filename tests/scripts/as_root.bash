# shellcheck shell=bash
# Sourced by the scripts' tests that run what needs root (build-in-chroot and the package
# checks take EUID 0 as their sign, and mount): root's part for any user. Debian 12 lets any
# user make a user namespace, in which they are root (their own files are root's there) and
# may make mount and PID namespaces of their own. Root needs none, and gets none: the tests
# run as they always have. (The kernel refuses a new user namespace inside a chroot, so a
# user other than root in a chroot still has no way in.)

# as_root COMMAND...: COMMAND run as root: as it is, when the test runs as root; otherwise as
# root of a user namespace of its own.
as_root() {
    if ((EUID == 0)); then
        "$@"
    else
        unshare --user --map-root-user -- "$@"
    fi
}

# whole_test_as_root ARGUMENT...: for a test that needs root throughout, called first with
# the test's arguments. Run as root, it returns. Run by another user, the test (bash $0) runs
# again with ARGUMENT... as root of a user namespace, in a mount namespace and a PID namespace
# of its own whose /proc is its own, so that the pids the test starts, signals and looks up in
# /proc are the same pids, and a chroot's /proc can be mounted; unshare passes on its exit
# status, and whatever the test leaves running ends with it (--kill-child: also when unshare
# itself is killed, by ctest's timeout say). Where no such namespace can be made, it exits 77:
# skipped.
whole_test_as_root() {
    ((EUID != 0)) || return 0
    local namespace=(unshare --user --map-root-user --mount --pid --fork --mount-proc
        --kill-child)
    if ! "${namespace[@]}" true 2>/dev/null; then
        echo "skipped: needs root, or a user namespace of its own, which unshare cannot make here"
        exit 77
    fi
    exec "${namespace[@]}" -- bash "$0" "$@"
}
