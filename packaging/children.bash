# shellcheck shell=bash
# Sourced by the chroot scripts (bash): long children that a signal to the script ends at
# once. A non-interactive shell starts a background child with SIGINT ignored, and a signal
# sent to the script's pid reaches the script alone; so each long child is started in a
# process group of its own with its signals as they were, waited for with `wait` (which a
# trapped signal breaks at once, where a foreground child would be waited out), and ended by
# its group: the signal first, then SIGKILL to what is left once a grace period has gone by
# (mmdebstrap's processes ignore HUP, INT and TERM).

# started [--log FILE | --errors FILE] COMMAND...: COMMAND started in the background in a
# process group of its own (the shell's job control, on for this alone), reading nothing, with
# its output and errors (--log) or its errors alone (--errors) written to FILE; its pid, which
# is also its group's id, in $child. (The child's files are given here, not as redirections of
# the call: those would hold for a trap that runs before the call has returned too, and take
# the script's own line on why it ended.)
started() {
    local log='' errors=''
    case $1 in
    --log) log=$2 && shift 2 ;;
    --errors) errors=$2 && shift 2 ;;
    esac
    set -m
    if [[ -n "$log" ]]; then
        "$@" </dev/null >"$log" 2>&1 &
    elif [[ -n "$errors" ]]; then
        "$@" </dev/null 2>"$errors" &
    else
        "$@" </dev/null &
    fi
    child=$!
    set +m
}

# children_ended SIGNAL GRACE: each child that `started` started and that still runs, ended by
# its group (group_ended). That is $child, or, where the signal whose trap calls this came
# between a child's start and `child=$!` (the shell runs a trap between any two commands),
# a child not yet named there: the shell's own list of its jobs holds both. (`started` is the
# only way these scripts start a child in the background, before their chroot.)
children_ended() {
    local group
    for group in $(jobs -p); do
        group_ended "$group" "$1" "$2"
    done
}

# microseconds: the time now, in microseconds (EPOCHREALTIME's digits, whatever the locale's
# decimal point).
microseconds() {
    echo "${EPOCHREALTIME//[!0-9]/}"
}

# group_ended GROUP SIGNAL GRACE: sends SIGNAL to the process group GROUP, whose leader is
# the shell's child, and SIGKILL to what is left of it GRACE seconds later (by the clock: on a
# busy machine each look takes longer); returns once the leader is reaped. (The shell's own
# notice of a job that a signal killed, "line N: PID Killed ...", comes wherever the shell
# happens to reap it, so the whole of this runs with standard error closed off: the caller
# says in its own words why it ended the child.)
group_ended() {
    local group=$1 signal=$2 deadline
    deadline=$(($(microseconds) + $3 * 1000000))
    if kill "-$signal" -- "-$group"; then
        while kill -0 -- "-$group"; do
            if (($(microseconds) >= deadline)); then
                kill -KILL -- "-$group" || true
                break
            fi
            sleep 0.1
        done
    fi
    wait "$group" || true
} 2>/dev/null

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
