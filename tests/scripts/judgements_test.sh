#!/usr/bin/env bash
# judgements_test.sh JUDGEMENTS: the package checks' judgements (packaging/judgements.bash)
# on small fixtures: recorded ctest and autopkgtest results, lintian's output, a package's
# list of files. Each fixture must be judged as it is: passed, or failed with the reason.
set -uo pipefail
# shellcheck source=packaging/judgements.bash
source "$1"
# shellcheck source=tests/scripts/as_root.bash
source "$(dirname "$0")/as_root.bash"
work=$(mktemp -d)
# (The holder of the processes' case lasts until it is ended here, on every way out.)
holder=
trap '[[ -z "$holder" ]] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
# expect NAME STATUS TEXT COMMAND...: COMMAND returns STATUS, and its output holds TEXT.
expect() {
    local name=$1 status=$2 text=$3 got=0 output
    shift 3
    output=$("$@" 2>&1) || got=$?
    if [[ $got != "$status" || "$output" != *"$text"* ]]; then
        echo "FAILED: $name: returned $got (expected $status), said: $output"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

# ctest's closing lines, as a package build's log holds them.
cat >"$work/passed.log" <<'LOG'
335/335 Test #335: package.hardening_flags_are_in_effect ...   Passed    0.01 sec

100% tests passed, 0 tests failed out of 335

Total Test time (real) =  40.05 sec
LOG
cat >"$work/skipped.log" <<'LOG'
100% tests passed, 0 tests failed out of 335

Total Test time (real) =  40.05 sec

The following tests did not run:
	 12 - key_extent.every_emoji_sequence (Skipped)

LOG
cat >"$work/failed.log" <<'LOG'
99% tests passed, 1 tests failed out of 335

The following tests FAILED:
	 40 - pipe.dialogue (Failed)
LOG
echo "dh_auto_test: error: cd obj-x86_64-linux-gnu && make test returned exit code 2" \
    >"$work/no-suite.log"
cat >"$work/no-tests.log" <<'LOG'
100% tests passed, 0 tests failed out of 0

Total Test time (real) =   0.00 sec
LOG
printf '%s\n' "Test project /build/velmora/obj-x86_64-linux-gnu" "No tests were found!!!" \
    >"$work/none-found.log"
expect suite_passed 0 "" suite_passed_whole "$work/passed.log"
expect suite_skipped 1 "key_extent.every_emoji_sequence (Skipped)" \
    suite_passed_whole "$work/skipped.log"
expect suite_failed 1 "99% tests passed" suite_passed_whole "$work/failed.log"
expect suite_never_ran 1 "no ctest summary" suite_passed_whole "$work/no-suite.log"
expect suite_of_no_tests 1 "ran no tests" suite_passed_whole "$work/no-tests.log"
expect suite_found_no_tests 1 "ran no tests" suite_passed_whole "$work/none-found.log"

printf '%s\n' "Tests: transcript" "Depends: tovrin" "" "Tests: find-package" \
    "Depends: libvelmora-dev" >"$work/control"
printf '%s\n' "transcript           PASS" "find-package         PASS" >"$work/all-passed"
printf '%s\n' "transcript           PASS" "find-package         FAIL non-zero exit status 1" \
    >"$work/one-failed"
printf '%s\n' "transcript           PASS" >"$work/one-missing"
printf '%s\n' "transcript           PASS" "find-package         SKIP Test needs root" \
    >"$work/one-skipped"
printf '%s\n' "transcript           PASS" "find-package         PASS" "transcript PASS" \
    >"$work/one-twice"
: >"$work/none"
expect autopkgtests_all_passed 0 "" autopkgtests_passed "$work/all-passed" "$work/control"
expect autopkgtest_failed 1 "find-package         FAIL" \
    autopkgtests_passed "$work/one-failed" "$work/control"
expect autopkgtest_did_not_run 1 "each to PASS once: find-package transcript" \
    autopkgtests_passed "$work/one-missing" "$work/control"
expect autopkgtest_skipped 1 "SKIP" autopkgtests_passed "$work/one-skipped" "$work/control"
expect autopkgtest_ran_twice 1 "autopkgtest gave" \
    autopkgtests_passed "$work/one-twice" "$work/control"
expect no_autopkgtest_at_all 1 "autopkgtest gave" autopkgtests_passed "$work/none" "$work/control"

printf '%s\n' "N: 27 packages" "I: tovrin: some-information-tag" >"$work/lint-clean"
printf '%s\n' "W: tovrin: binary-without-manpage usr/bin/Tovrin" >"$work/lint-warning"
printf '%s\n' "E: libvelmora1: embedded-library" >"$work/lint-error"
expect lint_clean 0 "" lint_clean "$work/lint-clean" 0
expect lint_warning_though_lintian_passed 1 "W: tovrin: binary-without-manpage" \
    lint_clean "$work/lint-warning" 0
expect lint_error 1 "E: libvelmora1: embedded-library" lint_clean "$work/lint-error" 2
expect lintian_failed_without_a_tag 1 "lintian exited 2" lint_clean "$work/lint-clean" 2

printf '%s\n' /. /usr /usr/lib /usr/lib/arm-linux-gnueabihf \
    /usr/lib/arm-linux-gnueabihf/libVelmora.so.1.0.0 \
    /usr/lib/arm-linux-gnueabihf/libVelmora.so.1 >"$work/armhf-listing"
expect library_listed 0 "" library_listed arm-linux-gnueabihf "$work/armhf-listing"
expect library_of_another_architecture 1 "no /usr/lib/arm-linux-gnueabi/libVelmora.so.1.0.0" \
    library_listed arm-linux-gnueabi "$work/armhf-listing"
grep -v 'so.1.0.0$' "$work/armhf-listing" >"$work/no-library-listing"
expect library_not_listed 1 "no /usr/lib/arm-linux-gnueabihf/libVelmora.so.1.0.0" \
    library_listed arm-linux-gnueabihf "$work/no-library-listing"
printf '%s\n' "dh_gencontrol" "dpkg-gencontrol: warning: package tovrin: unused substitution variable \${misc:Pre-Depends}" >"$work/gencontrol.log"
printf '%s\n' "CMake Warning at cmake/packaging.cmake:39 (message):" \
    "  no Python: the archives that cpack writes will not be reproducible" >"$work/cpack.log"
expect build_log_quiet 0 "" build_log_quiet "$work/passed.log"
expect build_log_with_a_gencontrol_warning 1 "unused substitution variable" \
    build_log_quiet "$work/gencontrol.log"
expect build_log_with_the_archives_note 1 "will not be reproducible" build_log_quiet "$work/cpack.log"

# Processes by their working folder (a chroot's processes, by their root, alike): one of the
# test's own, in a folder below one whose path holds a space, is found under that one, and
# under no other.
mkdir -p "$work/held here/deeper" "$work/empty"
(cd "$work/held here/deeper" && exec sleep infinity) &
holder=$!
# (Until it has gone into its folder, however long that takes.)
while kill -0 "$holder" 2>/dev/null &&
    [[ "$(readlink "/proc/$holder/cwd")" != "$work/held here/deeper" ]]; do
    sleep 0.1
done
expect process_under_its_folder 0 "$holder" processes_under "$work/held here"
[[ -z "$(processes_under "$work/empty")" ]] ||
    { echo "FAILED: processes_under found processes under an empty folder"; failures=$((failures + 1)); }
kill "$holder"
wait "$holder" 2>/dev/null
holder=

# Mounts, in a mount namespace of this test's own (another user's, in a user namespace of its
# own too): another mount, made and undone beside the check again and again, is not taken for
# one of the folder's; one under the folder (whose path holds a space) is.
if as_root unshare --mount true 2>/dev/null; then
    mkdir -p "$work/mine here/sub" "$work/other"
    # shellcheck disable=SC2016
    expect mounts_under_a_folder_alone 0 "ok" as_root unshare --mount --propagation private bash -c '
        source "$1"
        mine=$2 other=$3
        for _ in {1..40}; do mount -t tmpfs beside "$other"; sleep 0.01; umount "$other"; done &
        loop=$!
        while kill -0 "$loop" 2>/dev/null; do
            seen=$(mounts_under "$mine")
            [[ -z "$seen" ]] || { echo "taken for one of the folder: $seen"; exit 1; }
        done
        mount -t tmpfs inside "$mine/sub"
        seen=$(mounts_under "$mine")
        umount "$mine/sub"
        [[ "$seen" == "$mine/sub" ]] || { echo "under the folder, seen: [$seen]"; exit 1; }
        echo ok' _ "$1" "$work/mine here" "$work/other"
else
    echo "skipped: mounts_under_a_folder_alone (needs root, or a user namespace, for a mount namespace)"
fi
((failures == 0))
