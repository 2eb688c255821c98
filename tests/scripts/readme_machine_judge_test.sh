#!/usr/bin/env bash
# readme_machine_judge_test.sh CHECK_README_MACHINE: the judgement of check-readme-machine
# (--judge) on small fixtures: a configure step's output and a README, the one against the
# other. It passes only where the summary names exactly the test line's packages, and says
# which differ where not.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README's two apt-get lines, the second one wrapped as a paragraph wraps it.
cat >"$work/README.md" <<'README'
On Debian 12 (`apt-get install g++ cmake
ninja-build`):

Every test also needs `apt-get install python3 valgrind
unicode-data`. Without one of them...
README

# configure_log FILE PACKAGE...: a configure step's output whose summary names the packages
# (none: no summary at all, as when nothing is left out).
configure_log() {
    local file=$1 package
    shift
    {
        echo "-- Found Threads: TRUE"
        if (($#)); then
            echo "-- Tests left out, for want of a package:"
            for package in "$@"; do
                echo " * group_$package, what it checks, with a comma: apt-get install $package"
            done
            echo
        fi
        echo "-- Configuring done"
    } >"$file"
}

failures=0
# expect NAME STATUS TEXT PACKAGE...: the judgement of a summary of those packages exits
# STATUS, and its output holds TEXT.
expect() {
    local name=$1 status=$2 text=$3 got=0 output
    shift 3
    configure_log "$work/$name.log" "$@"
    output=$(bash "$check" --judge "$work/$name.log" "$work/README.md" 2>&1) || got=$?
    if [[ $got != "$status" || "$output" != *"$text"* ]]; then
        echo "FAILED: $name: exit $got (expected $status), output:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

expect names_all_three 0 "python3 unicode-data valgrind" valgrind python3 unicode-data
expect leaves_one_out 1 "not in the summary: valgrind" python3 unicode-data
expect names_one_more 1 "not in README.md: libicu-dev" python3 valgrind unicode-data libicu-dev
expect has_no_summary 1 "not in the summary: python3"
# The build line alone is no test line.
head -n 2 "$work/README.md" >"$work/README.one-line.md"
configure_log "$work/one-line.log" python3
status=0
bash "$check" --judge "$work/one-line.log" "$work/README.one-line.md" >/dev/null 2>&1 || status=$?
if ((status != 1)); then
    echo "FAILED: a README with one apt-get line: exit $status (expected 1)"
    failures=$((failures + 1))
fi
((failures == 0))
