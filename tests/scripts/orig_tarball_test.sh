#!/usr/bin/env bash
# orig_tarball_test.sh ORIG_TARBALL: packaging/orig-tarball on a small git tree of its own:
# the tarball is named for the upstream version, holds the commit's files less debian/ under
# one folder, is the same to the byte when made again (or by another clone, or under any
# git or xz configuration of the maintainer's, the system's or the tree's own), is made from
# the release's tag by default, is not replaced by other bytes under its name, and is
# refused, with nothing left behind, where there is no such tag, no such commit, a version
# without a Debian revision, or an xz that fails.
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An empty HOME and no system configuration, for the reference tarball; under umask 022, as
# a maintainer's shell often has (git's own default for the files' modes is 002).
export HOME=$work/home
mkdir "$HOME"
unset XDG_CONFIG_HOME
export GIT_CONFIG_NOSYSTEM=1
umask 022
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

# setting NAME SETUP [ENV...]: the tarball made in a copy of the tree, with a HOME of its
# own, after SETUP (run with $home and $tree set to those), and with ENV (env's arguments:
# -u NAME first, then NAME=VALUE) in its environment, is the reference to the byte.
setting() {
    local name=$1 setup=$2 home=$work/$1/home tree=$work/$1/tree status=0
    shift 2
    mkdir -p "$home/.config/git"
    cp -a "$work/tree" "$tree"
    eval "$setup"
    env "$@" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        bash "$script" --tree "$tree" --out "$work/$name/out" HEAD >/dev/null 2>"$work/err" ||
        status=$?
    if ((status != 0)); then
        fail "$name: exit $status, said $(cat "$work/err")"
    elif ! cmp -s "$tarball" "$work/$name/out/velmora_2.3.4.orig.tar.xz"; then
        fail "$name: other bytes than the reference ($(tar -tvJf "$work/$name/out/velmora_2.3.4.orig.tar.xz" |
            head -n 2 | paste -sd' '))"
    fi
}
# shellcheck disable=SC2016 # (each setup is expanded in setting, where $home and $tree are)
{
    setting autocrlf_in_home 'git config --file "$home/.gitconfig" core.autocrlf true'
    setting umask_user_in_home 'git config --file "$home/.gitconfig" tar.umask user'
    setting umask_0022_in_home 'git config --file "$home/.gitconfig" tar.umask 0022'
    setting attributes_in_home 'echo "* text eol=crlf" >"$home/.config/git/attributes"'
    setting attributes_file_in_home 'echo "* text eol=crlf" >"$home/attributes"
        git config --file "$home/.gitconfig" core.attributesFile "$home/attributes"'
    setting filter_in_home 'git config --file "$home/.gitconfig" filter.upper.smudge "tr a-z A-Z"
        echo "* filter=upper" >"$home/.config/git/attributes"'
    setting autocrlf_in_the_tree 'git -C "$tree" config core.autocrlf true'
    setting attributes_in_the_tree 'echo "* text eol=crlf" >"$tree/.git/info/attributes"'
    setting autocrlf_in_the_system 'git config --file "$work/system.gitconfig" core.autocrlf true' \
        -u GIT_CONFIG_NOSYSTEM GIT_CONFIG_SYSTEM="$work/system.gitconfig"
    setting autocrlf_in_the_environment : GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=core.autocrlf \
        GIT_CONFIG_VALUE_0=true
    setting autocrlf_from_a_calling_git : "GIT_CONFIG_PARAMETERS='core.autocrlf'='true'"
    setting xz_options_in_XZ_OPT : XZ_OPT=--format=lzma
    setting xz_block_size_in_XZ_OPT : XZ_OPT=--block-size=4096
    setting xz_options_in_XZ_DEFAULTS : XZ_DEFAULTS=--block-size=4096
}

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

# Another commit of the same upstream version: its tarball would replace the first one under
# the same name, and is refused, the first one left as it was; the first commit's again is
# the same tarball, and taken.
cp "$tarball" "$work/first.tar.xz"
echo 'another line' >>"$tree/README"
git -C "$tree" -c user.name=t -c user.email=t@t.invalid commit -qam 'a change'
status=0
bash "$script" --tree "$tree" --out "$work/one" HEAD >/dev/null 2>"$work/err" || status=$?
if ((status != 1)) || [[ $(wc -l <"$work/err") != 1 ]] || ! grep -q "other bytes" "$work/err" ||
    ! cmp -s "$tarball" "$work/first.tar.xz" || [[ $(ls -A "$work/one") != "${tarball##*/}" ]]; then
    fail "another commit's tarball over the first: exit $status, said $(cat "$work/err"), left $(ls -A "$work/one")"
fi
status=0
bash "$script" --tree "$tree" --out "$work/one" HEAD~1 >/dev/null 2>"$work/err" || status=$?
if ((status != 0)) || ! cmp -s "$tarball" "$work/first.tar.xz" ||
    [[ $(ls -A "$work/one") != "${tarball##*/}" ]]; then
    fail "the same tarball again: exit $status, said $(cat "$work/err"), left $(ls -A "$work/one")"
fi

# An xz that writes a byte and fails: refused, with no partial tarball left.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf x\nexit 1\n' >"$work/bin/xz"
chmod +x "$work/bin/xz"
status=0
PATH=$work/bin:$PATH bash "$script" --tree "$tree" --out "$work/xz" HEAD >/dev/null 2>"$work/err" ||
    status=$?
if ((status != 1)) || [[ $(wc -l <"$work/err") != 1 ]] || [[ -n "$(ls -A "$work/xz")" ]]; then
    fail "a failing xz: exit $status, said $(cat "$work/err"), left $(ls -A "$work/xz")"
fi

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
((failures == 0)) &&
    echo "orig-tarball: named, whole, reproducible whatever the configuration, from the tag, kept, refusals clean"
((failures == 0))
