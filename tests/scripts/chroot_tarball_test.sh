#!/usr/bin/env bash
# chroot_tarball_test.sh CHROOT_TARBALL: packaging/chroot-tarball's cache and its failures,
# with the stand-ins for mmdebstrap and apt-get of stand-ins/ on PATH (nothing is
# downloaded): a tarball in the cache is kept, an empty one is made again, --refresh makes it
# again, a failed mmdebstrap fails with its first error in one line and leaves neither a
# tarball nor its partial one behind, and so does a run interrupted by SIGINT or SIGTERM,
# within 15 s, with nothing of its mmdebstrap left, or (by SIGHUP too) while it waits for
# another run's lock.
set -euo pipefail
script=$1
# shellcheck source=packaging/judgements.bash
source "$(dirname "$script")/judgements.bash"
# shellcheck source=tests/scripts/signalled.bash
source "$(dirname "$0")/signalled.bash"
# shellcheck source=tests/scripts/lock_waiters.bash
source "$(dirname "$0")/lock_waiters.bash"
work=$(mktemp -d)
trap 'cleaned_up "$work"' EXIT
stand_ins=$(cd "$(dirname "$0")" && pwd)/stand-ins
export PATH="$stand_ins:$PATH" FAKE_RUNS="$work/runs"

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
runs() {
    [[ -e "$FAKE_RUNS" ]] && wc -l <"$FAKE_RUNS" || echo 0
}
cache=$work/cache
tarball=$cache/bookworm-amd64-buildd.tar

bash "$script" "$tarball" >/dev/null || fail "a first run exited $?"
[[ -s "$tarball" && $(runs) == 1 ]] || fail "a first run made no tarball ($(runs) runs)"
bash "$script" "$tarball" >/dev/null || fail "a cached run exited $?"
[[ $(runs) == 1 ]] || fail "a tarball in the cache was made again"
bash "$script" --refresh "$tarball" >/dev/null || fail "a refresh exited $?"
[[ $(runs) == 2 ]] || fail "--refresh did not make the tarball again"
: >"$tarball"
bash "$script" "$tarball" >/dev/null || fail "a run over an empty tarball exited $?"
[[ -s "$tarball" && $(runs) == 3 ]] || fail "an empty tarball was taken as the cache"

rm -f "$tarball"
status=0
FAKE_FAIL=1 bash "$script" "$tarball" >"$work/out" 2>"$work/err" || status=$?
if ((status != 1)); then
    fail "a failed mmdebstrap: exit $status"
fi
if [[ $(wc -l <"$work/err") != 1 ]] ||
    ! grep -qx "chroot-tarball: cannot make the chroot: mmdebstrap failed: E: apt-get update failed: the archive cannot be reached" "$work/err"; then
    fail "a failed mmdebstrap said: $(cat "$work/err")"
fi
if [[ -e "$tarball" ]] || compgen -G "$cache/.partial.*" >/dev/null; then
    fail "a failed mmdebstrap left: $(ls -a "$cache")"
fi

# Two runs at once, for one tarball: mmdebstrap runs once, and both succeed.
rm -f "$tarball" "$FAKE_RUNS"
FAKE_DELAY=1 bash "$script" "$tarball" >/dev/null 2>&1 &
first=$!
FAKE_DELAY=1 bash "$script" "$tarball" >/dev/null 2>&1 &
second=$!
wait "$first" || fail "the first of two runs at once exited $?"
wait "$second" || fail "the second of two runs at once exited $?"
[[ -s "$tarball" && $(runs) == 1 ]] || fail "two runs at once ran mmdebstrap $(runs) times"

# Interrupted by SIGINT or SIGTERM while mmdebstrap runs, with an mmdebstrap that ignores
# both, as its own processes do: within 15 s, in one line, with every process of mmdebstrap's
# ended, no tarball, no partial one, nothing in its temporary folder, no mount and no lock
# holder left.
# The same where no mount namespace can be made (in a chroot, whose root is no mount point:
# a stand-in unshare refuses as the real one does there), so that what mmdebstrap mounted is
# unmounted by chroot-tarball itself.
mkdir "$work/tmp"
for signal in INT TERM TERM-without-a-namespace; do
    rm -f "$tarball"
    path=$PATH
    [[ "$signal" != *-without-a-namespace ]] || path=$stand_ins/no-namespace:$PATH
    started_alone env PATH="$path" FAKE_STUBBORN="$work/pids.$signal" TMPDIR="$work/tmp" \
        bash "$script" "$tarball" >"$work/out" 2>"$work/err"
    appeared "$work/pids.$signal.ready" || fail "SIG$signal: the stand-in mmdebstrap never ran"
    signalled "${signal%%-*}" 15
    case $signal in INT) expected=130 ;; TERM*) expected=143 ;; esac
    if [[ "$status" != "$expected" ]] ||
        [[ $(cat "$work/err") != "chroot-tarball: interrupted; no tarball was made" ]]; then
        fail "SIG$signal: after $took s, exit $status (expected $expected), said: $(cat "$work/err")"
    fi
    mapfile -t pids <"$work/pids.$signal"
    left=$(running "${pids[@]}" | paste -sd' ')
    if [[ -n "$left" ]]; then
        fail "SIG$signal: mmdebstrap's processes left running: $left"
        # shellcheck disable=SC2086
        kill -KILL $left
    fi
    mounted=$(mounts_under "$work")
    if [[ -n "$mounted" ]]; then
        fail "SIG$signal: left mounted: $mounted"
        while read -r point; do umount "$point"; done <<<"$mounted"
    fi
    if [[ -e "$tarball" ]] || compgen -G "$cache/.partial.*" >/dev/null ||
        compgen -G "$work/tmp/*" >/dev/null; then
        fail "SIG$signal: left: $(ls -a "$cache" "$work/tmp")"
    fi
    flock -n "$cache/.lock.$(basename "$tarball")" true || fail "SIG$signal: its lock is still held"
    echo "SIG$signal while mmdebstrap runs: took $took s"
done
# Interrupted while another run holds the tarball's lock (a process of the test's that lasts
# until the test ends it), by SIGHUP too, once it is seen waiting for the lock: at once, in
# one line, with nothing it started left running, and nothing made once the other has ended.
lock=$cache/.lock.$(basename "$tarball")
for signal in INT TERM HUP; do
    rm -f "$tarball" "$FAKE_RUNS"
    (exec 7>>"$lock" && flock 7 && exec sleep infinity) &
    holder=$!
    echo "$holder" >"$work/pids.lock.$signal"
    lock_held "$lock" "$holder" || fail "SIG$signal, waiting: the test's holder of the lock ended"
    started_alone bash "$script" "$tarball" >"$work/out" 2>"$work/err"
    # (Once it waits for the lock, its traps set: however long it takes to get there.)
    waited_for_lock "$lock" "$run" || fail "SIG$signal, waiting: it never waited for the lock"
    descendants "$run" >>"$work/pids.lock.$signal"
    signalled "$signal" 15
    case $signal in INT) expected=130 ;; TERM) expected=143 ;; HUP) expected=129 ;; esac
    if [[ "$status" != "$expected" ]] ||
        [[ $(cat "$work/err") != "chroot-tarball: interrupted; no tarball was made" ]]; then
        fail "SIG$signal, waiting: after $took s, exit $status (expected $expected), said: $(cat "$work/err")"
    fi
    mapfile -t pids < <(tail -n +2 "$work/pids.lock.$signal")
    left=$(running "${pids[@]}" | paste -sd' ')
    [[ -z "$left" ]] || fail "SIG$signal, waiting: left running: $left"
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    sleep 1.5
    [[ ! -e "$tarball" && ! -e "$FAKE_RUNS" ]] || fail "SIG$signal, waiting: it went on to make the tarball"
    echo "SIG$signal while it waits for the lock: took $took s"
done
((failures == 0)) &&
    echo "chroot-tarball: kept, remade when empty or refreshed, made once by two runs at once," \
        "cleaned up on failure and when interrupted"
((failures == 0))
