# shellcheck shell=bash
# Sourced by the scripts' tests that signal a run (bash, with packaging/judgements.bash
# sourced too): a run started as from a terminal, ended by a signal to its pid, and judged by
# the pids that the test made or saw, and the mounts under the test's own folder.

# started_alone COMMAND...: COMMAND in the background as a shell at a terminal starts a job:
# in a process group of its own (the shell's job control), and with SIGINT's default action
# (otherwise a background child starts with SIGINT ignored, and so does every child of a test
# that was itself started so), its output as the caller redirects it; its pid in $run.
started_alone() {
    set -m
    env --default-signal=INT "$@" </dev/null &
    run=$!
    set +m
}

# appeared FILE: FILE is there before $run has ended (however long the run takes to make it:
# on a busy machine, a while).
appeared() {
    while kill -0 "$run" 2>/dev/null; do
        [[ -e "$1" ]] && return 0
        sleep 0.1
    done
    [[ -e "$1" ]]
}

# descendants PID: every process below PID, one a line.
descendants() {
    local child
    # shellcheck disable=SC2013
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        echo "$child"
        descendants "$child"
    done
}

# signalled SIGNAL SECONDS: sends SIGNAL to $run, and waits up to SECONDS (by the clock) for
# it to end; sets $took (in seconds, to a tenth) and $status (the run's, or "not ended within
# SECONDS s"); the run is killed if it has not ended by then.
# shellcheck disable=SC2034
signalled() {
    local signal=$1 start now
    start=${EPOCHREALTIME//[!0-9]/}
    now=$start
    kill "-$signal" "$run"
    while ((now - start < $2 * 1000000)); do
        kill -0 "$run" 2>/dev/null || break
        sleep 0.1
        now=${EPOCHREALTIME//[!0-9]/}
    done
    now=${EPOCHREALTIME//[!0-9]/}
    took=$(awk -v us=$((now - start)) 'BEGIN { printf "%.1f", us / 1000000 }')
    if kill -0 "$run" 2>/dev/null || ((now - start > $2 * 1000000)); then
        status="not ended within $2 s"
        kill -KILL "$run" 2>/dev/null || true
        wait "$run" 2>/dev/null || true
    else
        status=0
        wait "$run" || status=$?
    fi
}

# running PID...: those of the PIDs that still run (not a zombie), one a line.
running() {
    local pid state
    for pid in "$@"; do
        state=$(awk '/^State:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || continue
        [[ -z "$state" || "$state" == Z ]] || echo "$pid"
    done
}

# cleaned_up WORK: what a run that failed its test may have left, ended: each process whose
# pid is listed in a file WORK/pids*, and the mounts under WORK, the deepest first; then WORK
# is removed. (For the test's exit trap.)
cleaned_up() {
    local work=$1 left
    left=$(cat "$work"/pids* 2>/dev/null | while read -r pid; do running "$pid"; done)
    # shellcheck disable=SC2086
    [[ -z "$left" ]] || kill -KILL $left 2>/dev/null
    sleep 0.2
    mounts_under "$work" | sort -r | while read -r point; do umount "$point"; done
    rm -rf --one-file-system "$work"
}
