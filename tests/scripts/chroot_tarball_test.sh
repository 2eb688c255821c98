#!/usr/bin/env bash
# chroot_tarball_test.sh CHROOT_TARBALL: packaging/chroot-tarball's cache and its failures,
# with a stand-in mmdebstrap and apt-get on PATH (nothing is downloaded): a tarball in the
# cache is kept, an empty one is made again, --refresh makes it again, and a failed
# mmdebstrap fails with its first error in one line and leaves neither a tarball nor its
# partial one behind.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# apt-get indextargets: one source of the main suite.
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
echo "bookworm main http://archive.invalid/debian"
FAKE
# mmdebstrap ... SUITE TARGET SOURCE: writes TARGET and counts its runs; with FAKE_FAIL set,
# writes part of it and fails with an error of mmdebstrap's kind; with FAKE_DELAY, takes
# that long first; with FAKE_HANG, writes part of it, its pid in FAKE_PID, and hangs that long
# (as a sleep in its place, which a signal ends).
cat >"$work/bin/mmdebstrap" <<'FAKE'
#!/bin/bash
target=${*: -2:1}
echo run >>"$FAKE_RUNS"
[[ -z "${FAKE_DELAY:-}" ]] || sleep "$FAKE_DELAY"
if [[ -n "${FAKE_HANG:-}" ]]; then
    echo $$ >"$FAKE_PID"
    : >"$target"
    exec sleep "$FAKE_HANG"
fi
if [[ -n "${FAKE_FAIL:-}" ]]; then
    : >"$target"
    echo "I: running apt-get update..."
    echo "E: apt-get update failed: the archive cannot be reached"
    echo "E: a second error"
    exit 1
fi
echo "a chroot" >"$target"
FAKE
chmod +x "$work/bin/apt-get" "$work/bin/mmdebstrap"
export PATH="$work/bin:$PATH" FAKE_RUNS="$work/runs"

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

# Interrupted by SIGTERM while mmdebstrap runs: one line, mmdebstrap ended, nothing left.
rm -f "$tarball" "$work/pid"
FAKE_HANG=60 FAKE_PID=$work/pid bash "$script" "$tarball" >"$work/out" 2>"$work/err" &
run=$!
for _ in {1..100}; do
    [[ -s "$work/pid" ]] && break
    sleep 0.05
done
kill -TERM "$run"
status=0
wait "$run" || status=$?
fake=$(cat "$work/pid" 2>/dev/null || echo none)
if ((status != 143)) || [[ $(cat "$work/err") != "chroot-tarball: interrupted; no tarball was made" ]]; then
    fail "an interrupted run exited $status, saying: $(cat "$work/err")"
fi
if [[ "$fake" != none ]] && kill -0 "$fake" 2>/dev/null; then
    fail "an interrupted run left its mmdebstrap running"
    kill "$fake" 2>/dev/null
fi
if [[ -e "$tarball" ]] || compgen -G "$cache/.partial.*" >/dev/null; then
    fail "an interrupted run left: $(ls -a "$cache")"
fi
((failures == 0)) &&
    echo "chroot-tarball: kept, remade when empty or refreshed, made once by two runs at once," \
        "cleaned up on failure and when interrupted"
((failures == 0))
