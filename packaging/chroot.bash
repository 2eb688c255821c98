# shellcheck shell=bash
# (me, root and mounted are the sourcing script's.)
# shellcheck disable=SC2154
# Sourced by the scripts that make a chroot and enter it (bash, with judgements.bash sourced
# too): its mounts, each remembered so that all are undone. The script sets root (the
# chroot's folder) and mounted=() before it mounts anything.

# mount_in WHAT WHERE OPTIONS...: a mount under the chroot, remembered to be undone.
mount_in() {
    local where=$root/$2
    mkdir -p "$where"
    mount "${@:3}" "$1" "$where"
    mounted+=("$where")
}

# unmount_chroot: undoes the chroot's mounts, the last first. Returns 1 if one of them could
# not be undone; fails, saying so, if anything is still mounted under the chroot, which must
# then not be removed.
unmount_chroot() {
    local index status=0
    for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
        umount "${mounted[index]}" || status=1
    done
    mounted=()
    if [[ -n "$(mounts_under "$root")" ]]; then
        echo "$me: something is still mounted under $root; it is left in place" >&2
        exit 1
    fi
    return "$status"
}
