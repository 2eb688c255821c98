#!/usr/bin/env bash
# build_in_chroot_refuses_test.sh BUILD_IN_CHROOT: packaging/build-in-chroot refuses bad
# input at once, in one line, before it makes or enters any chroot (so this needs neither
# root nor a network): an architecture given twice, an unknown one, a --jobs that is no
# count, an option without its value, and a call without --out or without an architecture.
# As root (another user: as root of a user namespace of its own), it also shows that a second
# run with the same cache waits for the first, saying so in one line, and then passes on
# chroot-tarball's line on why it failed.
set -uo pipefail
script=$1
# shellcheck source=tests/scripts/as_root.bash
source "$(dirname "$0")/as_root.bash"
# shellcheck source=tests/scripts/lock_waiters.bash
source "$(dirname "$0")/lock_waiters.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# (Should a refusal be missed, the script goes on to make its chroot: an mmdebstrap that
# fails at once stops it there.)
mkdir "$work/bin"
printf '#!/bin/sh\necho "E: no chroot is made in this test"\nexit 1\n' >"$work/bin/mmdebstrap"
chmod +x "$work/bin/mmdebstrap"
export PATH="$work/bin:$PATH"
failures=0
# refused NAME STATUS TEXT ARGUMENT...: the script exits STATUS with one line on standard
# error that holds TEXT, and makes nothing in its --out folder or its cache.
refused() {
    local name=$1 status=$2 text=$3 got=0
    shift 3
    bash "$script" --cache "$work/$name.cache" "$@" >"$work/out" 2>"$work/err" || got=$?
    if [[ $got != "$status" || $(wc -l <"$work/err") != 1 ]] || ! grep -qF -- "$text" "$work/err" ||
        [[ -e "$work/$name.cache" || -e "$work/debs" ]]; then
        echo "FAILED: $name: exit $got (expected $status), said: $(cat "$work/out" "$work/err")"
        failures=$((failures + 1))
    else
        echo "ok: $name: $(cat "$work/err")"
    fi
}
refused architecture_twice 1 "architecture 'armhf' given twice" --out "$work/debs" armhf amd64 armhf
refused unknown_architecture 1 "unknown architecture 'riscv64'" --out "$work/debs" amd64 riscv64
refused jobs_no_count 1 "--jobs takes a whole number above 0, not 'many'" --jobs many \
    --out "$work/debs" amd64
refused jobs_zero 1 "--jobs takes a whole number above 0, not '0'" --jobs 0 --out "$work/debs" amd64
refused no_out 2 "usage: build-in-chroot" amd64
refused no_architecture 2 "usage: build-in-chroot" --out "$work/debs"
refused out_without_a_value 2 "usage: build-in-chroot" --out
refused cache_without_a_value 2 "usage: build-in-chroot" --out "$work/debs" --cache
refused inside_without_its_arguments 2 "usage: build-in-chroot" --inside

if as_root true 2>/dev/null; then
    # Another run holds the cache (a process of the test's, which holds it until the test
    # ends it); this one says it waits, and is seen waiting for the cache's lock (in
    # /proc/locks) while the other holds it; once the other has ended it goes on, to the
    # mmdebstrap above, which fails, and which would say so had it been reached while the
    # other still held the cache.
    mkdir "$work/shared-cache"
    (exec 7>>"$work/shared-cache/lock" && flock 7 && exec sleep infinity) &
    holder=$!
    trap '[[ -z "$holder" ]] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
    if ! lock_held "$work/shared-cache/lock" "$holder"; then
        echo "FAILED: waits_for_the_cache: the test's holder of the cache ended"
        failures=$((failures + 1))
    fi
    : >"$work/held"
    printf '#!/bin/sh\n[ ! -e "%s" ] || { echo "E: made while another run held the cache"; exit 1; }\n' \
        "$work/held" >"$work/bin/mmdebstrap"
    printf 'echo "E: no chroot is made in this test"\nexit 1\n' >>"$work/bin/mmdebstrap"
    as_root bash "$script" --cache "$work/shared-cache" --out "$work/debs" amd64 >"$work/out" 2>&1 &
    run=$!
    waited=no
    ! waited_for_lock "$work/shared-cache/lock" "$run" || waited=yes
    rm -f "$work/held"
    kill "$holder"
    wait "$holder" 2>/dev/null
    holder=
    wait "$run"
    # (And chroot-tarball's line on why it failed is passed on, once it has ended.)
    if ! head -n 1 "$work/out" | grep -qx "build-in-chroot: another run is using the cache $work/shared-cache; waiting for it to end" ||
        [[ $waited != yes || "$(tail -n 1 "$work/out")" != \
        "chroot-tarball: cannot make the chroot: mmdebstrap failed: E: no chroot is made in this test" ]]; then
        echo "FAILED: waits_for_the_cache: seen waiting for the lock: $waited, said: $(cat "$work/out")"
        failures=$((failures + 1))
    else
        echo "ok: waits_for_the_cache: $(head -n 1 "$work/out")"
    fi
else
    echo "skipped: waits_for_the_cache (needs root, or a user namespace, as build-in-chroot does)"
fi
((failures == 0))
