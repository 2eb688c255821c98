#!/usr/bin/env bash
# debian_rules_test.sh SOURCE: the Debian build of SOURCE links Tovrin against the shared C++
# runtime. The configure options that debian/rules hands dh_auto_configure for the build
# folder of the program (make -n shows them, running nothing) are given to cmake in a scratch
# folder, and the commands that ninja would run to link Tovrin must not hold
# -static-libstdc++ or -static-libgcc: a runtime linked in is one the package's
# dependencies do not record, and that the distribution's updates never reach.
set -uo pipefail
source_tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The recipe as make would run it, its continued lines joined.
if ! recipe=$(cd "$source_tree" && make -s -n -f debian/rules override_dh_auto_configure); then
    echo "FAILED: make -n could not read debian/rules' configure step"
    exit 1
fi
recipe=$(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' <<<"$recipe")
# The program's build folder is dh's default one: the call that names no other.
line=$(grep '^dh_auto_configure ' <<<"$recipe" | grep -v -e '--builddirectory' | head -n 1)
if [[ "$line" != *" -- "* ]]; then
    echo "FAILED: no dh_auto_configure with options for the program's build in: $recipe"
    exit 1
fi
read -ra options <<<"${line#* -- }"
echo "debian/rules configures the program's build with: ${options[*]}"
if ! cmake -S "$source_tree" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX=/usr "${options[@]}" >"$work/configure.log" 2>&1; then
    echo "FAILED: the configure step failed:"
    cat "$work/configure.log"
    exit 1
fi
if ! commands=$(ninja -C "$work/build" -t commands Tovrin); then
    echo "FAILED: ninja lists no commands for Tovrin"
    exit 1
fi
link=$(grep -e ' -o bin/Tovrin ' <<<"$commands")
if [[ -z "$link" ]]; then
    echo "FAILED: no link command for bin/Tovrin among: $commands"
    exit 1
fi
if grep -qE -e '-static-lib(stdc\+\+|gcc)' <<<"$link"; then
    echo "FAILED: the Debian build links the C++ runtime into Tovrin: $link"
    exit 1
fi
echo "Tovrin is linked with the shared C++ runtime in the Debian build"
