#!/usr/bin/env python3
"""The Wine runner refuses what its prefix cannot run, before Wine starts: a Windows program
for the other machine (a 32-bit prefix runs no x64 program, nor a 64-bit one an x86
program), and anything that is no Windows program (under Wine a native program's status
is lost). Each is refused with exit 125 and the runner's own message.

Usage: runner_refuses.py RUNNER PROGRAM WORK_FOLDER   (PROGRAM: one of the build's .exe)
"""
import os
import struct
import subprocess
import sys

OTHER_MACHINE = {0x014C: (0x8664, "win32"), 0x8664: (0x014C, "win64")}


def refused(runner, program, message):
    done = subprocess.run([runner, program], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=60)
    said = (done.stdout + done.stderr).strip()
    print(f"{os.path.basename(program)}: exit {done.returncode}, {said!r}")
    return done.returncode == 125 and message in done.stderr


def main(runner, program, work):
    os.makedirs(work, exist_ok=True)
    with open(program, "rb") as file:
        image = bytearray(file.read())
    machine_at = struct.unpack_from("<I", image, 0x3C)[0] + 4
    machine = struct.unpack_from("<H", image, machine_at)[0]
    other, arch = OTHER_MACHINE[machine]
    struct.pack_into("<H", image, machine_at, other)
    other_program = os.path.join(work, "other_machine.exe")
    with open(other_program, "wb") as file:
        file.write(image)
    no_windows_program = os.path.join(work, "native_program")
    with open(no_windows_program, "w", encoding="ascii") as file:
        file.write("#!/bin/sh\nexit 0\n")
    os.chmod(no_windows_program, 0o755)
    ok = refused(runner, other_program, f"is not a program for a {arch} prefix")
    ok = refused(runner, no_windows_program, "is not a Windows program") and ok
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
