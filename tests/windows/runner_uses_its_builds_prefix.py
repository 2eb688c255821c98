#!/usr/bin/env python3
"""The build's Wine runner runs its programs, and starts its Wine server, in the build's own
Wine prefix, of the build's kind, unless WINEPREFIX names another: never in one under
$TMPDIR that other builds would share. A runner written for a folder whose path has a space,
a quote and a letter beyond ASCII names that folder whole; and the runner of the sources,
run without WINEPREFIX, refuses rather than pick a prefix.

Wine itself is not run: wine, wine64 and wineserver are stand-ins, first on the PATH, that
print the WINEPREFIX and WINEARCH they were started with.

Usage: runner_uses_its_builds_prefix.py BUILD_RUNNER SOURCE_RUNNER BUILD_PREFIX PROGRAM
           WORK_FOLDER CMAKE WRITER_SCRIPT
  (PROGRAM: one of the build's .exe; WRITER_SCRIPT: cmake/wine_build_runner.cmake)
"""
import os
import shutil
import struct
import subprocess
import sys

KIND = {0x014C: "win32", 0x8664: "win64"}
STAND_IN = '#!/bin/sh\nprintf "%s\\n" "$WINEPREFIX" "$WINEARCH"\n'


def machine_kind(program):
    with open(program, "rb") as file:
        image = file.read(4096)
    machine_at = struct.unpack_from("<I", image, 0x3C)[0] + 4
    return KIND[struct.unpack_from("<H", image, machine_at)[0]]


def run(command, environment):
    done = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout.splitlines(), done.stderr.strip()


def main(build_runner, source_runner, build_prefix, program, work, cmake, writer):
    shutil.rmtree(work, ignore_errors=True)
    stand_ins = os.path.join(work, "stand-ins")
    tmp = os.path.join(work, "tmp")
    os.makedirs(stand_ins)
    os.makedirs(tmp)
    for name in ("wine", "wine64", "wineserver"):
        path = os.path.join(stand_ins, name)
        with open(path, "w", encoding="ascii") as file:
            file.write(STAND_IN)
        os.chmod(path, 0o755)
    base = {key: value for key, value in os.environ.items() if key != "WINEPREFIX"}
    base.update(PATH=stand_ins + os.pathsep + os.environ["PATH"], TMPDIR=tmp)
    unusual = os.path.join(work, "ä b'c")
    unusual_runner = os.path.join(unusual, "runner")
    subprocess.run([cmake, f"-DFILE={unusual_runner}", f"-DRUNNER={source_runner}",
                    f"-DPREFIX={unusual}/wine-prefix", "-P", writer], check=True)
    own = os.path.join(work, "prefix of the user's")
    kind = machine_kind(program)
    # (runner and its arguments, WINEPREFIX or None, the exit status and output expected)
    cases = [
        ([build_runner, program], None, (0, [build_prefix, kind])),
        ([build_runner, program], "", (0, [build_prefix, kind])),
        ([build_runner, program], own, (0, [own, kind])),
        ([build_runner, "--server-stays", "5"], None, (0, [build_prefix, kind])),
        ([unusual_runner, program], None, (0, [f"{unusual}/wine-prefix", kind])),
        ([source_runner, program], None, (125, [])),
    ]
    ok = True
    for command, prefix, expected in cases:
        environment = dict(base)
        if prefix is not None:
            environment["WINEPREFIX"] = prefix
        status, lines, errors = run(command, environment)
        right = (status, lines) == expected
        if expected[0] == 125:
            right = right and "WINEPREFIX is not set" in errors
        print(f"{'ok' if right else 'WRONG'}: {command} with WINEPREFIX={prefix!r}: exit "
              f"{status}, {lines!r} (expected {expected!r}) {errors}")
        ok = ok and right
    left = os.listdir(tmp)
    if left:
        print(f"WRONG: the runner made {left!r} in $TMPDIR")
        ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) != 8:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
