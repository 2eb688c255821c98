#!/usr/bin/env python3
"""With --keep-errors, the Wine runner says why a program failed under Wine: Tovrin.exe
copied alone, without the DLL it imports, must fail with Wine's own error line naming
Velmora.dll and the runner's line giving the exit status. Beside its DLL, the same program
must give its transcript with nothing of Wine's on standard error, and exit 0.

Usage: runner_keeps_errors.py RUNNER TOVRIN_EXE WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys

KEYS = b"1\r+1\rx"


def run(runner, program):
    done = subprocess.run([runner, "--keep-errors", program], input=KEYS, capture_output=True,
                          timeout=120)
    print(f"{program}: exit {done.returncode}, out {done.stdout!r}, err {done.stderr!r}")
    return done


def main(runner, tovrin, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    alone = os.path.join(work, "Tovrin.exe")
    shutil.copy(tovrin, alone)
    failed = run(runner, alone)
    errors = failed.stderr.decode("latin-1")
    ok = (failed.returncode != 0 and
          ":err:module:import_dll Library Velmora.dll" in errors and
          f"run-under-wine: {alone} exited with status {failed.returncode} under Wine"
          in errors)
    passed = run(runner, tovrin)
    ok = (passed.returncode == 0 and passed.stderr == b"" and
          passed.stdout == b"int a=1;\r\nchar x='+';\r\nint b=1;\r\nsum=2;x") and ok
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
