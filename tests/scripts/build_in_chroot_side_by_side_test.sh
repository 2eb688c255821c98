#!/usr/bin/env bash
# build_in_chroot_side_by_side_test.sh BUILD_IN_CHROOT: packaging/build-in-chroot's check that
# every architecture's libvelmora1 installs side by side with its library in its own folder,
# on cross builds for two architectures, with stand-ins for the chroot's tarball (a small one
# in the cache, which chroot-tarball keeps) and for what runs in the chroot (the chroot of
# stand-ins/in-chroot, which installs and lists packages that are lists of files). Passed
# whole, the run ends with the packages in its --out folder; with one fault in the second
# architecture's install (its library out of its folder, removed by the other's, not
# installed, or apt failing), it fails in one line that names it. Either way it leaves no
# mount, and nothing in its temporary folder. Runs as root, as build-in-chroot needs: run by
# another user, as root of a user namespace of its own (exits 77, skipped, where none can be
# made).
set -uo pipefail
script=$1
# shellcheck source=tests/scripts/as_root.bash
source "$(dirname "$0")/as_root.bash"
whole_test_as_root "$@"
# shellcheck source=packaging/judgements.bash
source "$(dirname "$script")/judgements.bash"
# shellcheck source=tests/scripts/signalled.bash
source "$(dirname "$0")/signalled.bash"
work=$(mktemp -d)
trap 'cleaned_up "$work"' EXIT
stand_ins=$(cd "$(dirname "$0")" && pwd)/stand-ins
export PATH="$stand_ins/in-chroot:$PATH"
first=armhf second=arm64
git init -q "$work/tree"
git -C "$work/tree" -c user.name=test -c user.email=test@invalid commit -q --allow-empty -m tree
# The chroot's tarball: the folders that build-in-chroot writes in.
mkdir -p "$work/system/etc/dpkg/dpkg.cfg.d" "$work/system/var/lib/man-db" \
    "$work/cache"
tar -C "$work/system" -cf "$work/cache/bookworm-$(dpkg --print-architecture)-buildd.tar" .
failures=0

# built FAULT STATUS LINE: a run with FAULT in the second architecture's install exits
# STATUS, and its last line is LINE.
built() {
    local fault=$1 expected=$2 line=$3 status=0 left
    rm -rf "$work/out" "$work/tmp"
    mkdir "$work/tmp"
    FAKE_FAULT=$fault FAKE_ARCH=$second TMPDIR=$work/tmp bash "$script" --cache "$work/cache" \
        --source "$work/tree" --out "$work/out" "$first" "$second" >"$work/log" 2>&1 ||
        status=$?
    left="$(mounts_under "$work")$(ls -A "$work/tmp")"
    if [[ $status != "$expected" || "$(tail -n 1 "$work/log")" != "$line" || -n "$left" ]]; then
        echo "FAILED: $fault: exit $status (expected $expected), left: ${left:-nothing}, said:"
        sed 's/^/  /' "$work/log"
        failures=$((failures + 1))
    else
        echo "ok: $fault: $(tail -n 1 "$work/log")"
    fi
}
built none 0 "The packages are in $work/out."
for arch in "$first" "$second"; do
    for package in libvelmora1 libvelmora-dev tovrin; do
        [[ -e "$work/out/${package}_1.0.0-1_$arch.deb" ]] ||
            { echo "FAILED: none: no ${package}_1.0.0-1_$arch.deb in --out"; failures=$((failures + 1)); }
    done
done
grep -qx -- "-- installed together and purged: libvelmora1:$first libvelmora1:$second" \
    "$work/log" || { echo "FAILED: none: not said installed together"; failures=$((failures + 1)); }
# Where no mount namespace can be made (in a chroot, whose root is no mount point: a
# stand-in unshare refuses as the real one does there), the run goes on in the machine's own,
# and leaves no mount behind all the same.
PATH="$stand_ins/no-namespace:$PATH" built none 0 "The packages are in $work/out."
multiarch=$(dpkg-architecture -a "$second" -qDEB_HOST_MULTIARCH 2>/dev/null)
built misplaced 1 "build-in-chroot: libvelmora1:$second is not installed with its library: no /usr/lib/$multiarch/libVelmora.so.1.0.0 in the package's files"
built overwritten 1 "build-in-chroot: libvelmora1:$second lists /usr/lib/$multiarch/libVelmora.so.1.0.0, which is missing"
built skipped 1 "build-in-chroot: libvelmora1:$second is not installed"
built refused 1 "build-in-chroot: the libvelmora1 packages could not be installed side by side (see $work/out/logs/setup.log)"
((failures == 0))
