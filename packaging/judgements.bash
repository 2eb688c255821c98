# shellcheck shell=bash
# Sourced by the package checks (bash): how they judge what they have run. Each function
# reads what a run left (a log, a summary, a listing), returns 0 when it is as it must be,
# and otherwise says why on standard output and returns 1. Kept apart from the runs, which
# need chroots, so that tests/scripts/judgements_test.sh can give each one small fixtures.

# suite_passed_whole LOG: a package build's test suite, as ctest reported it in LOG, passed
# every test it has, skipped none, and had tests to run.
suite_passed_whole() {
    local log=$1
    if grep -qE '^100% tests passed, 0 tests failed out of 0$|^No tests were found' "$log"; then
        echo "the test suite ran no tests:"
        grep -E '^[0-9]+% tests passed|^No tests were found' "$log"
        return 1
    fi
    if ! grep -qE '^100% tests passed, 0 tests failed out of [1-9][0-9]*$' "$log"; then
        echo "the test suite did not pass whole:"
        grep -E '^[0-9]+% tests passed' "$log" || echo "(no ctest summary in $log)"
        return 1
    fi
    if grep -q '^The following tests did not run:' "$log"; then
        echo "the test suite skipped tests:"
        sed -n '/^The following tests did not run:/,/^$/p' "$log"
        return 1
    fi
}

# autopkgtests_passed SUMMARY CONTROL: autopkgtest's summary file names every test of
# debian/tests/control exactly once, each as PASS (not FAIL, SKIP, or missing).
autopkgtests_passed() {
    local summary=$1 control=$2 listed results
    listed=$(awk '/^Tests:/ { for (i = 2; i <= NF; i++) print $i }' "$control" | sort)
    results=$(awk 'NF { print $1, $2 }' "$summary" | sort)
    if [[ -z "$listed" || "$results" != "$(awk '{ print $0, "PASS" }' <<<"$listed")" ]]; then
        echo "autopkgtest gave:"
        sed 's/^/  /' "$summary"
        echo "where debian/tests has, each to PASS once: $(paste -sd' ' <<<"$listed")"
        return 1
    fi
}

# lint_clean OUTPUT STATUS: lintian's OUTPUT and exit STATUS hold no error and no warning
# (lintian's own --fail-on is not taken on trust: a tag of either kind in its output fails
# too).
lint_clean() {
    local output=$1 status=$2
    if ((status != 0)) || grep -qE '^[EW]: ' "$output"; then
        echo "lintian exited $status, with these errors and warnings:"
        grep -E '^[EW]: ' "$output" || true
        return 1
    fi
}

# library_listed MULTIARCH LISTING: a libvelmora1's list of files (dpkg -L) holds the shared
# library in its architecture's own folder.
library_listed() {
    local multiarch=$1 listing=$2
    if ! grep -qx "/usr/lib/$multiarch/libVelmora\.so\.1\.0\.0" "$listing"; then
        echo "no /usr/lib/$multiarch/libVelmora.so.1.0.0 in the package's files"
        return 1
    fi
}

# mounts_under DIR: the mount points under DIR (or DIR itself) in this mount namespace, one a
# line. A check of what it has left mounted looks there alone: other work on the machine may
# mount and unmount elsewhere at any moment. (The kernel writes a space in a path as \040.)
mounts_under() {
    local dir=${1%/}
    awk -v dir="$dir" '{ point = $5; gsub(/\\040/, " ", point) }
        point == dir || index(point, dir "/") == 1 { print point }' /proc/self/mountinfo
}

# build_log_quiet LOG: a package build's log holds none of the warnings that the packaging
# has mended (dpkg-gencontrol's, such as an undefined ${shlibs:Depends}, and the configure
# step's note on archives that cpack would write without Python), so that none comes back
# unseen.
build_log_quiet() {
    local log=$1
    if grep -E 'dpkg-gencontrol: warning: |will not be reproducible' "$log"; then
        echo "(warnings in the build's log, $log)"
        return 1
    fi
}

# processes_under DIR: the pids of the processes whose root or working folder is DIR or lies
# under it (a chroot's, whatever started them), one a line. (One find reads every process's
# two links, where a readlink for each would take seconds on a busy machine.)
processes_under() {
    local dir=${1%/} links
    # (A process that ends meanwhile makes find fail.)
    links=$(find /proc/[0-9]*/root /proc/[0-9]*/cwd -maxdepth 0 -printf '%p\t%l\n' 2>/dev/null) ||
        true
    awk -F '\t' -v dir="$dir" '$2 == dir || index($2, dir "/") == 1 {
        split($1, path, "/"); print path[3] }' <<<"$links" | sort -nu
}
