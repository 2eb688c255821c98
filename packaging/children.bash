# shellcheck shell=bash
# Sourced by the chroot scripts (bash): long children that a signal to the script ends at
# once. A non-interactive shell starts a background child with SIGINT ignored, and a signal
# sent to the script's pid reaches the script alone; so each long child is started in a
# process group of its own with its signals as they were, waited for with `wait` (which a
# trapped signal breaks at once, where a foreground child would be waited out), and ended by
# its group: the signal first, then SIGKILL to what is left once a grace period has gone by
# (mmdebstrap's processes ignore HUP, INT and TERM).

# started COMMAND...: COMMAND started in the background in a process group of its own (the
# shell's job control, on for this alone), reading nothing; its pid, which is also its
# group's id, in $child.
started() {
    set -m
    "$@" </dev/null &
    child=$!
    set +m
}

# microseconds: the time now, in microseconds (EPOCHREALTIME's digits, whatever the locale's
# decimal point).
microseconds() {
    echo "${EPOCHREALTIME//[!0-9]/}"
}

# group_ended GROUP SIGNAL GRACE: sends SIGNAL to the process group GROUP, and SIGKILL to
# what is left of it GRACE seconds later (by the clock: on a busy machine each look takes
# longer); returns once the group is gone or killed.
group_ended() {
    local group=$1 signal=$2 deadline
    deadline=$(($(microseconds) + $3 * 1000000))
    kill "-$signal" -- "-$group" 2>/dev/null || return 0
    while (($(microseconds) < deadline)); do
        kill -0 -- "-$group" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null || true
}

# lock_waited FD: takes the lock (flock's) on the script's descriptor FD, waiting as long as
# another holds it, and returns 0, or flock's status if it fails. flock runs as a child, a
# second at a time, so that a trap can end it by $child, and so that none outlives the script
# by more than a second even if the script is killed outright; the lock is the open file's,
# so it stays the script's until the script ends.
lock_waited() {
    local fd=$1 status
    while :; do
        started flock -w 1 -E 75 "$fd"
        status=0
        wait "$child" || status=$?
        child=
        ((status == 75)) || return "$status"
    done
}
