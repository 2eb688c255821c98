# shellcheck shell=bash
# Sourced by the scripts' tests that hold a lock against a run: when their holder has taken it,
# and when the run has come to wait for it, as the kernel shows a waiter (/proc/locks), so that
# nothing hangs on how soon either got there.

# lock_held FILE PID: returns 0 once the flock lock on FILE is held (by PID, the test's
# holder), or 1 once PID has ended without it.
lock_held() {
    while kill -0 "$2" 2>/dev/null; do
        flock -n "$1" true || return 0
        sleep 0.1
    done
    return 1
}

# waited_for_lock FILE PID: returns 0 once some process waits for the flock lock on FILE, or 1
# once PID has ended without one having been seen. (The test's own holder holds it; nothing
# else waits for it.)
waited_for_lock() {
    local numbers file
    # (The file as /proc/locks names it: its device's major and minor numbers, in hex, and its
    # inode.)
    read -ra numbers < <(stat -c '%Hd %Ld %i' "$1") && ((${#numbers[@]} == 3)) || return 1
    file=$(printf '%02x:%02x:%s' "${numbers[@]}")
    while kill -0 "$2" 2>/dev/null; do
        grep -q -- "-> FLOCK .* $file " /proc/locks && return 0
        sleep 0.1
    done
    return 1
}
