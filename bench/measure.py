#!/usr/bin/env python3
"""Start-up cost, system calls per key and long-operand scaling of Tovrin.

Usage: bench/measure.py [path/to/Tovrin]   (default: build/bin/Tovrin)

Prints, for one scripted dialogue through a pipe, the whole-process instruction count
(callgrind) and peak RSS of Tovrin beside `expr 12 + 30` and `echo 12+30 | bc` measured in
the same run; the read and write calls per operand key on a 20,000-key operand (strace -c);
and wall time and peak RSS for 1 MiB and 2 MiB operands through a pipe. The figures
are printed beside their targets; the script exits 1 if any target is missed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

DIALOGUE = b"12\r+30\rx"


HERE = os.path.dirname(os.path.abspath(__file__))
WORK = tempfile.mkdtemp(prefix="tovrin-bench-")
PEAK_RSS = os.path.join(WORK, "peak_rss")
RSS_FILE = os.path.join(WORK, "rss")


def run(command, data):
    """Runs command with data on a pipe; returns (stdout, wall seconds, peak RSS in KiB)."""
    start = time.perf_counter()
    child = subprocess.Popen([PEAK_RSS, RSS_FILE] + command, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def feed():
        try:
            child.stdin.write(data)
        except BrokenPipeError:
            pass
        child.stdin.close()

    feeder = threading.Thread(target=feed)
    feeder.start()
    output = child.stdout.read()
    feeder.join()
    child.wait()
    wall = time.perf_counter() - start
    if child.returncode != 0:
        sys.exit(f"{command[0]} failed with status {child.returncode}")
    with open(RSS_FILE) as text:
        return output, wall, int(text.read())


def instructions(command, data):
    """Whole-process instruction count under callgrind, dynamic loading included."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "log")
        full = ["valgrind", "--tool=callgrind", f"--log-file={log}",
                f"--callgrind-out-file={os.path.join(folder, 'out')}"] + command
        run(full, data)
        with open(log) as text:
            match = re.search(r"Collected : (\d+)", text.read())
    return int(match.group(1))


def syscalls(command, data):
    """Counts of read and write calls, from strace -c."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "log")
        run(["strace", "-c", "-o", log, "-e", "trace=read,write"] + command, data)
        with open(log) as text:
            rows = re.findall(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)$",
                              text.read(), re.M)
    return {name: int(calls) for calls, name in rows}


def main():
    tovrin = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin/Tovrin")
    for tool in ("valgrind", "strace", "expr", "bc"):
        if shutil.which(tool) is None:
            sys.exit(f"needs {tool} on PATH")
    subprocess.run(["c++", "-O2", "-static", "-o", PEAK_RSS, os.path.join(HERE, "peak_rss.cpp")],
                   check=True)
    verdicts = []

    def target(name, met, detail):
        verdicts.append(met)
        print(f"  {'met   ' if met else 'MISSED'} {name}: {detail}")

    output, _, _ = run([tovrin], DIALOGUE)
    assert output == b"int a=12;\nchar x='+';\nint b=30;\nsum=42;x", output

    print("One dialogue (12, Enter, +, 30, Enter, a key) through a pipe:")
    rows = [("Tovrin", [tovrin], DIALOGUE), ("expr 12 + 30", ["expr", "12", "+", "30"], b""),
            ("echo 12+30 | bc", ["bc"], b"12+30\n")]
    figures = {}
    for name, command, data in rows:
        count = instructions(command, data)
        rss = min(run(command, data)[2] for _ in range(5))
        figures[name] = (count, rss)
        print(f"  {name:18} {count:>12,} instructions {rss:>8,} KiB peak RSS")
    tovrin_count, tovrin_rss = figures["Tovrin"]
    expr_count, expr_rss = figures["expr 12 + 30"]
    target("instructions at most 0.5 x expr's", tovrin_count <= 0.5 * expr_count,
           f"{tovrin_count / expr_count:.2f} x")
    target("peak RSS at most expr's", tovrin_rss <= expr_rss, f"{tovrin_rss / expr_rss:.2f} x")

    keys = 20000
    counts = syscalls([tovrin], b"7" * keys + b"\r+1\rx")
    doubled = syscalls([tovrin], b"7" * (2 * keys) + b"\r+1\rx")
    # The difference between the two runs is what the extra operand keys cost, free of
    # the loader's reads and the dialogue's fixed pieces.
    reads = doubled.get("read", 0) - counts.get("read", 0)
    writes = doubled.get("write", 0) - counts.get("write", 0)
    print(f"A {keys:,}-key operand: {counts.get('read', 0):,} reads, "
          f"{counts.get('write', 0):,} writes in all; {reads:,} and {writes:,} more "
          f"for {keys:,} more keys")
    target("one read per operand key", reads == keys, f"{reads / keys:.4f} per key")
    target("one write per operand key", writes == keys, f"{writes / keys:.4f} per key")

    print("Long operands through a pipe:")
    small_rss = tovrin_rss
    timings = {}
    for mib in (1, 2):
        size = mib << 20
        best = min((run([tovrin], b"9" * size + b"\r+1\rx") for _ in range(3)),
                   key=lambda result: result[1])
        timings[mib] = best[1]
        print(f"  {mib} MiB: {best[1]:.3f} s wall, {best[2]:,} KiB peak RSS")
        if mib == 2:
            bound = 2 * size // 1024 + small_rss
            target("2 MiB peak RSS at most twice the operand plus the small run's",
                   best[2] <= bound, f"{best[2]:,} KiB against {bound:,} KiB")
    ratio = timings[2] / timings[1]
    # Twice the keys should take twice the time; a quadratic cost would take four times.
    target("linear time (2 MiB against 1 MiB well under the 4 x of quadratic)", ratio < 3.0,
           f"{ratio:.2f} x")
    return 0 if all(verdicts) else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
