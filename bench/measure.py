#!/usr/bin/env python3
"""Start-up cost, system calls per key, long-operand scaling and pastes of Tovrin.

Usage: bench/measure.py [path/to/Tovrin]   (default: build/bin/Tovrin)

Prints, for one scripted dialogue through a pipe, the whole-process instruction count
(callgrind) and peak RSS of Tovrin beside `expr 12 + 30` and `echo 12+30 | bc` measured in
the same run; the read and write calls per operand key on a 20,000-key operand (strace -c);
wall time and peak RSS for 1 MiB and 2 MiB operands through a pipe; and, on a
pseudo-terminal, a bracketed paste as the closing key: the read and poll calls per pasted
byte of a 256 KiB paste (strace -c -f), the processor time of a 1 MiB paste (the program's
own, from wait4), and a 64 MiB paste taken as one key with the terminal's modes restored.
The figures are printed beside their targets; the script exits 1 if any target is missed.
"""

import fcntl
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import threading
import time

DIALOGUE = b"12\r+30\rx"
# Linux's flag for a terminal that sends UTF-8, which Python's termios may not name.
IUTF8 = getattr(termios, "IUTF8", 0o40000)
# The processor time that a 1 MiB paste took when the reader read it a byte at a time, a
# poll and a read for each (measured on the machine that this target was set on, the
# best of three, less an empty paste's).
PASTE_SECONDS_BEFORE = 3.904
# The paste's cap: a paste of this many bytes, its markers included, is one key.
LONGEST_PASTE = 64 << 20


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

def paste_of(size, end=b"\x1b[201~"):
    """A bracketed paste of size bytes of shell lines, with its start marker and `end`."""
    line = b"echo a line of a pasted script, and the end of it\r"
    body = (line * (size // len(line) + 1))[:size]
    return b"\x1b[200~" + body + end


class Terminal:
    """A command on a pseudo-terminal of its own, its controlling terminal, in UTF-8."""

    def __init__(self, command):
        self.controller, self.terminal = pty.openpty()
        attributes = termios.tcgetattr(self.terminal)
        attributes[0] |= IUTF8
        termios.tcsetattr(self.terminal, termios.TCSANOW, attributes)
        self.initial = termios.tcgetattr(self.terminal)
        os.set_blocking(self.controller, False)
        self.output = b""
        self.ended = None  # (status, rusage) once the command has ended
        self.child = subprocess.Popen(
            command, stdin=self.terminal, stdout=self.terminal, stderr=self.terminal,
            start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))

    def _see_the_end(self):
        if self.ended is None:
            pid, status, usage = os.wait4(self.child.pid, os.WNOHANG)
            if pid == self.child.pid:
                self.ended = (status, usage)
                self.child.returncode = os.waitstatus_to_exitcode(status)
        return self.ended is not None

    def _read_output(self):
        try:
            self.output += os.read(self.controller, 65536)
        except (BlockingIOError, OSError):
            pass

    def type(self, keys, deadline):
        """Types the keys, as fast as the terminal takes them, until they are all in or the
        command has ended (a command that stopped reading leaves the rest untyped)."""
        view = memoryview(keys)
        while view and time.monotonic() < deadline and not self._see_the_end():
            readable, writable, _ = select.select([self.controller], [self.controller], [], 0.1)
            if readable:
                self._read_output()
            if writable:
                try:
                    view = view[os.write(self.controller, view[:65536]):]
                except BlockingIOError:
                    pass
        return not view

    def read_until(self, tail, deadline):
        while not self.output.endswith(tail) and time.monotonic() < deadline:
            if select.select([self.controller], [], [], 0.1)[0]:
                self._read_output()
        return self.output.endswith(tail)

    def wait(self, deadline):
        """The command's wait status and resource usage, or None at the deadline."""
        while not self._see_the_end() and time.monotonic() < deadline:
            if select.select([self.controller], [], [], 0.01)[0]:
                self._read_output()
        if self.ended is None:
            self.child.kill()
            self.child.wait()
        return self.ended

    def unread(self):
        """What is left in the terminal's queue for the next program that reads it."""
        raw = termios.tcgetattr(self.terminal)
        raw[3] &= ~(termios.ICANON | termios.ECHO)
        raw[6][termios.VMIN] = 0
        raw[6][termios.VTIME] = 0
        termios.tcsetattr(self.terminal, termios.TCSANOW, raw)
        left = b""
        while chunk := os.read(self.terminal, 65536):
            left += chunk
        return left

    def close(self):
        os.close(self.controller)
        os.close(self.terminal)


def paste_at_a_terminal(command, paste, seconds=600):
    """Runs a dialogue on a pseudo-terminal whose closing key is the paste, with `ls` typed
    at once after it. Returns (wait status, resource usage, what is left unread, whether the
    terminal's attributes came back as they were)."""
    terminal = Terminal(command)
    try:
        deadline = time.monotonic() + seconds
        if not terminal.read_until(b"int a=", deadline):
            sys.exit(f"{command[-1]} showed no dialogue on a pseudo-terminal")
        terminal.type(b"1\r+2\r", deadline)
        if not terminal.read_until(b"sum=3;", deadline):
            sys.exit(f"{command[-1]} gave no result on a pseudo-terminal")
        terminal.type(paste + b"ls", deadline)
        ended = terminal.wait(deadline)
        if ended is None:
            sys.exit(f"{command[-1]} did not end within {seconds} s of a paste")
        restored = termios.tcgetattr(terminal.terminal) == terminal.initial
        return ended[0], ended[1], terminal.unread(), restored
    finally:
        terminal.close()


def paste_calls(tovrin, paste):
    """The read and poll calls of a dialogue whose closing key is the paste (strace -c -f)."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "log")
        paste_at_a_terminal(["strace", "-f", "-c", "-o", log,
                             "-e", "trace=read,poll,ppoll,select,pselect6", tovrin], paste)
        with open(log) as text:
            rows = re.findall(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)$",
                              text.read(), re.M)
    return sum(int(calls) for calls, name in rows if name != "total")


def paste_seconds(tovrin, paste):
    """The processor time (user and system) of a dialogue whose closing key is the paste."""
    _, usage, _, _ = paste_at_a_terminal([tovrin], paste)
    return usage.ru_utime + usage.ru_stime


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

    print("A bracketed paste as the closing key, on a pseudo-terminal:")
    # Each against a dialogue whose paste is empty, free of the loader's and the dialogue's
    # own calls and time.
    size = 256 << 10
    calls = paste_calls(tovrin, paste_of(size)) - paste_calls(tovrin, paste_of(0))
    print(f"  {size >> 10} KiB: {calls:,} more read and poll calls than an empty paste")
    target("read and poll calls per pasted byte at most 0.4 (the floor is 1/6)",
           calls / size <= 0.4, f"{calls / size:.3f} per byte")
    empty = min(paste_seconds(tovrin, paste_of(0)) for _ in range(3))
    seconds = min(paste_seconds(tovrin, paste_of(1 << 20)) for _ in range(3)) - empty
    print(f"  1 MiB: {seconds:.3f} s of processor time more than an empty paste")
    target("1 MiB paste's processor time at most a fifth of the byte-a-read reader's",
           seconds <= PASTE_SECONDS_BEFORE / 5,
           f"{seconds:.3f} s against {PASTE_SECONDS_BEFORE:.3f} s")
    # At the cap: a paste of 64 MiB with its markers is one key, and one without its end
    # marker ends there to the byte; either way the `ls` typed at once after it stays.
    marker_bytes = len(paste_of(0))
    for name, paste in (
            ("a 64 MiB paste, its markers included, is one key",
             paste_of(LONGEST_PASTE - marker_bytes)),
            ("a paste that runs on ends at 64 MiB, to the byte",
             paste_of(LONGEST_PASTE - marker_bytes // 2, end=b""))):
        start = time.perf_counter()
        status, usage, left, restored = paste_at_a_terminal([tovrin], paste)
        wall = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        target(name + ": exit 0, the typeahead left, the terminal's modes restored",
               code == 0 and left == b"ls" and restored,
               f"status {code}, left {left[:20]!r}{'...' if len(left) > 20 else ''}, "
               f"modes {'restored' if restored else 'CHANGED'}; {wall:.1f} s wall, "
               f"{usage.ru_utime + usage.ru_stime:.1f} s processor time")
    return 0 if all(verdicts) else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
