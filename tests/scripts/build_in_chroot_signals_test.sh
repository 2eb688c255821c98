#!/usr/bin/env bash
# build_in_chroot_signals_test.sh BUILD_IN_CHROOT: packaging/build-in-chroot interrupted by
# SIGINT or SIGTERM to its pid (SIGHUP, a closed terminal's, too, in the first case), while
# it waits for another run that holds its cache, and while chroot-tarball makes the chroot's
# tarball (with the stand-in mmdebstrap of stand-ins/ that ignores HUP, INT and TERM, as
# mmdebstrap's own processes do; and, in a copy of the script beside the stand-in
# chroot-tarball, with a chroot-tarball that ignores them too, which it must kill). Each
# time the run must end within 15 s, by the signal, saying in one line that it was
# interrupted, with none of the processes it started (those the test saw below it, and the
# stand-in's) left running, no tarball or partial file in the cache or its temporary
# folder, no mount under the test's folder, and no holder of the cache's lock. Runs as root,
# as build-in-chroot needs: run by another user, as root of a user namespace of its own
# (exits 77, skipped, where none can be made).
set -uo pipefail
script=$1
# shellcheck source=tests/scripts/as_root.bash
source "$(dirname "$0")/as_root.bash"
whole_test_as_root "$@"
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
native=$(dpkg --print-architecture)
git init -q "$work/tree"
git -C "$work/tree" -c user.name=test -c user.email=test@invalid commit -q --allow-empty -m tree
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# interrupted WHILE SIGNAL: a run with a cache of its own, sent SIGNAL while it is at WHILE
# (lock: waiting for a holder of its cache's lock, a process of the test's that lasts until
# the test ends it; tarball: running the stand-in mmdebstrap; stuck: running the stand-in
# chroot-tarball), and judged.
interrupted() {
    local while=$1 signal=$2 case="$1, SIG$2" cache=$work/$1.$2.cache expected said seen left
    local holder='' run_script=$script
    [[ $while != stuck ]] || run_script=$work/stuck/packaging/build-in-chroot
    mkdir -p "$cache" "$work/tmp"
    rm -f "$FAKE_RUNS"
    if [[ $while == lock ]]; then
        (exec 7>>"$cache/lock" && flock 7 && exec sleep infinity) &
        holder=$!
        echo "$holder" >"$work/pids.$case.holder"
        lock_held "$cache/lock" "$holder" || fail "$case: the test's holder of the lock ended"
        said="build-in-chroot: interrupted while waiting for another run to end; nothing was built"
    else
        said="build-in-chroot: interrupted while making the chroot's tarball; nothing was built"
    fi
    started_alone env FAKE_STUBBORN="$work/pids.$case" TMPDIR="$work/tmp" bash "$run_script" \
        --cache "$cache" --source "$work/tree" --out "$work/debs" "$native" \
        >"$work/out" 2>"$work/err"
    if [[ $while == lock ]]; then
        # (Once it waits for the lock, its traps set: however long it takes to get there.)
        waited_for_lock "$cache/lock" "$run" || fail "$case: it never waited for the cache's lock"
    else
        appeared "$work/pids.$case.ready" || fail "$case: the stand-in mmdebstrap never ran"
    fi
    # What runs below it, by pid, before it is signalled.
    descendants "$run" >"$work/pids.$case.seen"
    signalled "$signal" 15
    case $signal in INT) expected=130 ;; TERM) expected=143 ;; HUP) expected=129 ;; esac
    if [[ "$status" != "$expected" || $(cat "$work/err") != "$said" ]]; then
        fail "$case: after $took s, exit $status (expected $expected), said: $(cat "$work/out" "$work/err")"
    fi
    seen=$(cat "$work/pids.$case.seen" "$work/pids.$case" 2>/dev/null | paste -sd' ')
    # shellcheck disable=SC2086
    left=$(running $seen | paste -sd' ')
    [[ -z "$left" ]] || fail "$case: left running: $(ps -o pid=,args= -p "${left// /,}")"
    left=$(mounts_under "$work")
    [[ -z "$left" ]] || fail "$case: left mounted: $left"
    if [[ $while == lock && -e "$FAKE_RUNS" ]]; then
        fail "$case: it went on to make the tarball"
    fi
    if [[ -n "$holder" ]]; then
        kill "$holder"
        wait "$holder" 2>/dev/null
    fi
    if compgen -G "$cache/*.tar" >/dev/null || compgen -G "$cache/.partial.*" >/dev/null ||
        compgen -G "$work/tmp/*" >/dev/null; then
        fail "$case: left: $(ls -a "$cache" "$work/tmp")"
    fi
    if ! flock -n "$cache/lock" true; then
        fail "$case: the cache's lock is still held"
    fi
    echo "$case: exit $status after $took s: $(cat "$work/err")"
}

# (A copy of the script, with what it sources, beside the stand-in chroot-tarball.)
mkdir -p "$work/stuck/packaging"
cp "$script" "$(dirname "$script")"/*.bash "$stand_ins/chroot-tarball" "$work/stuck/packaging/"
for while in lock tarball; do
    for signal in INT TERM; do
        interrupted "$while" "$signal"
    done
done
interrupted lock HUP
interrupted stuck TERM
((failures == 0))
