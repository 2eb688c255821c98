#!/usr/bin/env bash
# package_checks_refuse_test.sh SOURCE: packaging/check-chroot-packages and
# packaging/check-autopkgtests-go-red refuse what they cannot do, at once and in one line:
# a wrong call with their usage (exit 2), a user other than root (exit 1), and (for the
# second, as root) a folder of packages or a testbed tarball that is not there (exit 1),
# before they touch anything. Run as root, the user other than root is the user nobody; run
# by another user, root is root of a user namespace of the test's own.
set -uo pipefail
source_tree=$1
# shellcheck source=tests/scripts/as_root.bash
source "$(dirname "$0")/as_root.bash"
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failures=0
# refused NAME STATUS TEXT COMMAND...: COMMAND exits STATUS with one line on standard error
# that holds TEXT.
refused() {
    local name=$1 status=$2 text=$3 got=0
    shift 3
    "$@" >"$work/out" 2>"$work/err" || got=$?
    if [[ $got != "$status" || $(wc -l <"$work/err") != 1 ]] || ! grep -qF -- "$text" "$work/err"
    then
        echo "FAILED: $name: exit $got (expected $status), said: $(cat "$work/out" "$work/err")"
        failures=$((failures + 1))
    else
        echo "ok: $name: $(cat "$work/err")"
    fi
}
# as_another_user COMMAND...: COMMAND run by a user other than root.
as_another_user() {
    if ((EUID == 0)); then
        setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
    else
        "$@"
    fi
}
# (Copied where any user can read them: the checkout may lie in a folder of root's own.)
mkdir "$work/tree"
cp -r "$source_tree/packaging" "$work/tree/"
chmod -R a+rX "$work/tree"
chroot_packages=$work/tree/packaging/check-chroot-packages
go_red=$work/tree/packaging/check-autopkgtests-go-red
refused chroot_packages_wrong_call 2 "usage: check-chroot-packages" bash "$chroot_packages" --keep
refused chroot_packages_not_root 1 "check-chroot-packages: needs root" \
    as_another_user bash "$chroot_packages"
refused go_red_wrong_call 2 "usage: check-autopkgtests-go-red" bash "$go_red" "$work"
refused go_red_not_root 1 "check-autopkgtests-go-red: needs root" \
    as_another_user bash "$go_red" "$work" "$work/testbed.tar"
if as_root true 2>/dev/null; then
    refused go_red_without_packages 1 "no packages in $work/none" \
        as_root bash "$go_red" "$work/none" "$work/testbed.tar"
    # (A folder of packages, but a testbed tarball that is missing or empty.)
    mkdir "$work/debs"
    refused go_red_without_a_testbed 1 "no testbed tarball $work/testbed.tar" \
        as_root bash "$go_red" "$work/debs" "$work/testbed.tar"
    : >"$work/empty.tar"
    refused go_red_with_an_empty_testbed 1 "no testbed tarball $work/empty.tar" \
        as_root bash "$go_red" "$work/debs" "$work/empty.tar"
else
    echo "skipped: go_red_without_packages, _without_a_testbed, _with_an_empty_testbed" \
        "(need root, or a user namespace)"
fi
((failures == 0))
