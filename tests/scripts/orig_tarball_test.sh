#!/usr/bin/env bash
# orig_tarball_test.sh ORIG_TARBALL: packaging/orig-tarball on a small git tree of its own:
# the tarball is named for the upstream version, holds the commit's files less debian/ under
# one folder, is the same to the byte when made again (or by another clone), is made from
# the release's tag by default, and is refused, with nothing left behind, where there is no
# such tag, no such commit, or a version without a Debian revision.
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
tree=$work/tree
mkdir -p "$tree/debian" "$tree/src"
printf 'velmora (2.3.4-1) unstable; urgency=medium\n\n  * A release.\n\n -- A B <a@b.invalid>  Mon, 21 Dec 2026 00:00:00 +0000\n' \
    >"$tree/debian/changelog"
echo 'int main() {}' >"$tree/src/main.cpp"
echo 'a file' >"$tree/README"
git -C "$tree" init -q
git -C "$tree" add -A
GIT_COMMITTER_DATE='2026-12-21T00:00:00Z' git -C "$tree" -c user.name=t -c user.email=t@t.invalid \
    commit -qm release --date='2026-12-21T00:00:00Z'

bash "$script" --tree "$tree" --out "$work/one" HEAD >/dev/null || fail "a first tarball: exit $?"
tarball=$work/one/velmora_2.3.4.orig.tar.xz
if [[ -s "$tarball" ]]; then
    listing=$(tar -tJf "$tarball" | sort | paste -sd' ')
    [[ "$listing" == "velmora-2.3.4/ velmora-2.3.4/README velmora-2.3.4/src/ velmora-2.3.4/src/main.cpp" ]] ||
        fail "the tarball holds: $listing"
else
    fail "no $tarball"
fi
# (A second later, so that anything taken from the clock would differ.)
sleep 1
git clone -q "$tree" "$work/clone"
bash "$script" --tree "$work/clone" --out "$work/two" HEAD >/dev/null || fail "from a clone: exit $?"
cmp -s "$tarball" "$work/two/velmora_2.3.4.orig.tar.xz" ||
    fail "the same commit made from a clone gave other bytes"

# By default, from the tag v2.3.4: refused without it, made with it.
status=0
bash "$script" --tree "$tree" --out "$work/untagged" >"$work/out" 2>"$work/err" || status=$?
if ((status != 1)) || [[ $(wc -l <"$work/err") != 1 ]] || ! grep -q "no commit v2.3.4" "$work/err" ||
    [[ -n "$(ls -A "$work/untagged" 2>/dev/null)" ]]; then
    fail "without the tag: exit $status, said $(cat "$work/err"), left $(ls -A "$work/untagged" 2>/dev/null)"
fi
git -C "$tree" tag v2.3.4
bash "$script" --tree "$tree" --out "$work/tagged" >/dev/null || fail "from the tag: exit $?"
cmp -s "$tarball" "$work/tagged/velmora_2.3.4.orig.tar.xz" || fail "the tag's tarball differs"

status=0
bash "$script" --tree "$tree" --out "$work/none" no-such-commit >/dev/null 2>"$work/err" || status=$?
if ((status != 1)) || ! grep -q "no commit no-such-commit" "$work/err"; then
    fail "an unknown commit: exit $status, said $(cat "$work/err")"
fi
sed -i '1s/2.3.4-1/2.3.4/' "$tree/debian/changelog"
git -C "$tree" -c user.name=t -c user.email=t@t.invalid commit -qam native
status=0
bash "$script" --tree "$tree" --out "$work/native" HEAD >/dev/null 2>"$work/err" || status=$?
if ((status != 1)) || ! grep -q "has no Debian revision" "$work/err"; then
    fail "a native version: exit $status, said $(cat "$work/err")"
fi
((failures == 0)) && echo "orig-tarball: named, whole, reproducible, from the tag, refusals clean"
((failures == 0))
