#!/usr/bin/env python3
"""With --keep-errors, the Wine runner says why a program failed under Wine: Tovrin.exe
copied alone, without the DLL it imports, must fail with Wine's own error line naming
Velmora.dll and the runner's line giving the exit status. Beside its DLL, the same program
must give its transcript with nothing of Wine's on standard error, and exit 0. A program
that writes lines of the err channel's form itself shows which are dropped: for one that
passes, the runner keeps its other lines and drops those alone; for one that fails, it keeps
them all.

Usage: runner_keeps_errors.py RUNNER TOVRIN_EXE WORK_FOLDER STDERR_WRITER_EXE
"""
import os
import shutil
import subprocess
import sys

KEYS = b"1\r+1\rx"


ERR_LINE = "0024:err:module:import_dll a line of Wine's err channel"
OWN_LINE = "the program's own line"


def run(runner, program, *arguments):
    done = subprocess.run([runner, "--keep-errors", program, *arguments], input=KEYS,
                          capture_output=True, timeout=120)
    print(f"{program}: exit {done.returncode}, out {done.stdout!r}, err {done.stderr!r}")
    return done


def kept_lines(runner, writer, status):
    """The lines of standard error that the runner keeps of a program that exits so."""
    done = run(runner, writer, str(status), ERR_LINE, OWN_LINE)
    lines = os.fsdecode(done.stderr).replace("\r\n", "\n").splitlines()
    return done.returncode, [line for line in lines if not line.startswith("run-under-wine:")]


def main(runner, tovrin, work, writer):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    alone = os.path.join(work, "Tovrin.exe")
    shutil.copy(tovrin, alone)
    failed = run(runner, alone)
    errors = os.fsdecode(failed.stderr)  # (the runner names the path as the file system has it)
    ok = (failed.returncode != 0 and
          ":err:module:import_dll Library Velmora.dll" in errors and
          f"run-under-wine: {alone} exited with status {failed.returncode} under Wine"
          in errors)
    passed = run(runner, tovrin)
    ok = (passed.returncode == 0 and passed.stderr == b"" and
          passed.stdout == b"int a=1;\r\nchar x='+';\r\nint b=1;\r\nsum=2;x") and ok
    ok = kept_lines(runner, writer, 0) == (0, [OWN_LINE]) and ok
    ok = kept_lines(runner, writer, 3) == (3, [ERR_LINE, OWN_LINE]) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
