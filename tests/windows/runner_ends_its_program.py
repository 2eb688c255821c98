#!/usr/bin/env python3
"""A Wine runner that a signal ends, as ctest ends a test at its timeout, ends the program it
runs too: Tovrin.exe, waiting for its first key on a pipe, under the runner with
--keep-errors (which runs it in the background), must be gone once SIGTERM has ended the
runner. It is gone when its standard output, a pipe that only the runner and the program
hold, reaches its end.

Usage: runner_ends_its_program.py RUNNER TOVRIN_EXE
"""
import os
import select
import signal
import subprocess
import sys
import time


def read_until(stream, wanted, seconds):
    """What the stream gives within the time: until wanted has come, or its end if wanted is
    None. Returns what was read, and whether the stream ended."""
    got = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and (wanted is None or wanted not in got):
        ready, _, _ = select.select([stream], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            return got, True
        got += chunk
    return got, False


def main(runner, tovrin):
    runner_process = subprocess.Popen([runner, "--keep-errors", tovrin], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    started, _ = read_until(runner_process.stdout, b"int a=", 120)
    if b"int a=" not in started:
        print(f"Tovrin.exe did not start under the runner: {started!r}")
        runner_process.kill()
        return 1
    runner_process.send_signal(signal.SIGTERM)
    status = runner_process.wait(timeout=60)
    rest, ended = read_until(runner_process.stdout, None, 30)
    print(f"the runner exited {status} on SIGTERM; its program's output after that: {rest!r}")
    runner_process.stdin.close()
    if not ended:
        print("the program was still running 30 s after its runner had ended")
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
