#!/usr/bin/env python3
"""The Windows build of Tovrin end to end, under Wine: its PE files, its dialogue with keys
from a pipe, and its dialogue at a console (Wine's, on a tmux terminal).

Configured by the environment: TOVRIN_EXE, PENDING_INPUT_EXE (a program that runs another
on its console and then lists the console's pending input records), VELMORA_DLL, VELMORA_IMPORT_LIBRARIES (the
MinGW and the Visual C++ one, separated by "|"; both empty for a static build, whose
Tovrin.exe carries the library), DIALOGUE_TABLE, WINE_RUNNER (a command
that runs a Windows program), OBJDUMP (the cross toolchain's) and WINDOWS_MACHINE (x86 or
x64, what the build is for); TOVRIN_TEST_DEADLINE (seconds) shortens the guard against
hangs. Arguments are unittest's: test classes or methods to run. The exit status is
unittest's: 0 only when every test passed.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

TOVRIN = os.environ["TOVRIN_EXE"]
PENDING_INPUT = os.environ["PENDING_INPUT_EXE"]
VELMORA = os.environ["VELMORA_DLL"]
IMPORT_LIBRARIES = [path for path in os.environ["VELMORA_IMPORT_LIBRARIES"].split("|") if path]
TABLE = os.environ["DIALOGUE_TABLE"]
RUNNER = os.environ["WINE_RUNNER"]
OBJDUMP = os.environ["OBJDUMP"]
# What objdump says of a PE file of the build's machine: its format, and its optional
# header's magic number and name.
PE_KIND = {"x86": ("pei-i386", "010b", "PE32"),
           "x64": ("pei-x86-64", "020b", "PE32\\+")}[os.environ["WINDOWS_MACHINE"]]

# A step that takes longer than this has hung; a guard, not a measure of speed.
DEADLINE = int(os.environ.get("TOVRIN_TEST_DEADLINE", "60"))


def unescape(field):
    out = bytearray()
    at = 0
    while at < len(field):
        c = field[at]
        if c != "\\":
            out += c.encode("latin-1")
            at += 1
            continue
        kind = field[at + 1]
        if kind == "x":
            out.append(int(field[at + 2:at + 4], 16))
            at += 4
            continue
        out += {"r": b"\r", "n": b"\n", "t": b"\t", "\\": b"\\"}[kind]
        at += 2
    return bytes(out)


def dialogue_table():
    rows = []
    with open(TABLE, encoding="latin-1") as text:
        for line in text.read().splitlines():
            if line and not line.startswith("#"):
                name, keys, transcript, rest = line.split("\t")
                rows.append((name, unescape(keys), unescape(transcript), unescape(rest)))
    return rows


def run_with_keys(program, keys):
    """Runs program with keys on a pipe; returns (stdout, stderr, exit code, unread input)."""
    read_end, write_end = os.pipe()
    os.write(write_end, keys)
    os.close(write_end)
    try:
        done = subprocess.run([RUNNER, program], stdin=read_end, capture_output=True,
                              timeout=DEADLINE)
        os.set_blocking(read_end, False)
        try:
            rest = os.read(read_end, 1 << 16)
        except BlockingIOError:
            rest = b""
    finally:
        os.close(read_end)
    return done.stdout, done.stderr, done.returncode, rest


def setUpModule():
    # One Wine server for the whole run, which ends by itself once the run is over: each
    # program would otherwise start a server of its own, and the test would wait each time
    # for the server's services to end and close the output pipes they inherit. The first
    # program starts those services (and sets up a new prefix, saying so), so it runs with
    # no pipe of the tests'.
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL}
    subprocess.run([RUNNER, "--server-stays", str(DEADLINE)], check=False, **quiet)
    subprocess.run([RUNNER, TOVRIN], check=False, timeout=DEADLINE, **quiet)


class pe_files(unittest.TestCase):
    def headers(self, path):
        # In the C locale: the parsing below reads objdump's untranslated headings.
        return subprocess.run([OBJDUMP, "-p", "-f", path], capture_output=True, text=True,
                              check=True, env=dict(os.environ, LC_ALL="C")).stdout

    def imports(self, headers):
        """{dll: [names]} from objdump's import tables."""
        tables = {}
        current = None
        for line in headers.splitlines():
            dll = re.match(r"\s*DLL Name: (\S+)", line)
            if dll:
                current = tables.setdefault(dll.group(1).lower(), [])
                continue
            entry = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\S+)$", line)
            if current is not None and entry:
                current.append(entry.group(1))
            elif not line.strip():
                current = None
        return tables

    def test_both_are_for_the_builds_machine_and_the_console_subsystem(self):
        file_format, magic, name = PE_KIND
        for path in (TOVRIN, VELMORA) if VELMORA else (TOVRIN,):
            headers = self.headers(path)
            self.assertRegex(headers, rf"file format {file_format}\n")
            self.assertRegex(headers, rf"Magic\s+{magic}\s+\({name}\)")
            self.assertRegex(headers, r"Subsystem\s+00000003\s+\(Windows CUI\)")

    def test_both_import_libraries_are_for_the_builds_machine(self):
        # Their members are objects (pe-i386, pe-x86-64), and in Velmora.lib short import
        # entries too, which objdump names as images (pei-i386, pei-x86-64).
        if not VELMORA:
            self.skipTest("a static build has no import library")
        machine = PE_KIND[0].removeprefix("pei-")
        self.assertEqual(len(IMPORT_LIBRARIES), 2)
        for path in IMPORT_LIBRARIES:
            formats = set(re.findall(r"file format (\S+)", self.headers(path)))
            self.assertTrue(formats, path)
            self.assertLessEqual(formats, {f"pe-{machine}", f"pei-{machine}"}, path)

    def exports(self, headers):
        table = headers.split("[Ordinal/Name Pointer] Table", 1)[1]
        return re.findall(r"^\s*\[\s*\d+\]\s+(\S+)$", table, re.M)

    def test_the_library_exports_the_four_entry_points_in_visual_cpp_decoration_only(self):
        if not VELMORA:
            self.skipTest("a static build has no DLL")
        # In the order of the table: the loader looks names up in it by binary search.
        self.assertEqual(self.exports(self.headers(VELMORA)),
                         ["?aadd@@YAHHH@Z", "?add@@YAHHH@Z", "?unaadd@@YAHHH@Z",
                          "?unadd@@YAHHH@Z"])

    def test_the_program_imports_add_and_unadd_by_their_visual_cpp_names(self):
        imports = self.imports(self.headers(TOVRIN))
        if not VELMORA:
            # Static: the library is in the program, which imports nothing of it.
            self.assertNotIn("velmora.dll", imports)
            return
        self.assertEqual(sorted(imports.get("velmora.dll", [])),
                         ["?add@@YAHHH@Z", "?unadd@@YAHHH@Z"])

    def test_nothing_needs_a_dll_that_windows_does_not_ship(self):
        system = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ntdll.dll"}
        if VELMORA:
            self.assertLessEqual(set(self.imports(self.headers(VELMORA))), system)
            system |= {"velmora.dll"}
        self.assertLessEqual(set(self.imports(self.headers(TOVRIN))), system)


class keys_from_a_pipe(unittest.TestCase):
    def test_every_dialogue_of_the_table_as_the_posix_build_writes_it_with_crlf(self):
        for name, keys, transcript, rest in dialogue_table():
            with self.subTest(name):
                out, err, status, unread = run_with_keys(TOVRIN, keys)
                self.assertEqual(out, transcript.replace(b"\n", b"\r\n"))
                self.assertEqual(err, b"")
                self.assertEqual(status, 0)
                self.assertEqual(unread, rest)

    def test_a_reader_that_goes_away_is_told_as_a_broken_pipe(self):
        keys = b"1" * 300000
        with tempfile.TemporaryFile() as source:
            source.write(keys)
            source.seek(0)
            tovrin = subprocess.Popen([RUNNER, TOVRIN], stdin=source, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE)
            head = subprocess.run(["head", "-c", "3"], stdin=tovrin.stdout,
                                  capture_output=True, timeout=DEADLINE)
            tovrin.stdout.close()
            errors = tovrin.stderr.read()
            status = tovrin.wait(timeout=DEADLINE)
        self.assertEqual(head.stdout, b"int")
        self.assertEqual(errors, b"Tovrin: write error: Broken pipe\r\n")
        self.assertEqual(status, 1)

    def test_without_its_library_the_program_does_not_start(self):
        if not VELMORA:
            self.skipTest("a static build carries its library")
        with tempfile.TemporaryDirectory() as folder:
            alone = os.path.join(folder, "Tovrin.exe")
            shutil.copy(TOVRIN, alone)
            out, _, status, _ = run_with_keys(alone, b"1\r+1\rx")
            self.assertEqual(out, b"")
            self.assertNotEqual(status, 0)
            shutil.copy(VELMORA, folder)
            out, _, status, _ = run_with_keys(alone, b"1\r+1\rx")
            self.assertEqual(out, b"int a=1;\r\nchar x='+';\r\nint b=1;\r\nsum=2;x")
            self.assertEqual(status, 0)


class at_a_console(unittest.TestCase):
    """Wine gives a program on a terminal a console, so the runtime's key reader is used."""

    runs = 0

    @classmethod
    def setUpClass(cls):
        # What each terminal was written, in a folder that goes with the class: a test that
        # starts several terminals leaves none of their files behind.
        cls.streams = tempfile.mkdtemp(prefix="tovrin-test-streams-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.streams)

    def setUp(self):
        self.new_server()

    def new_server(self):
        # A server of its own for each run: a server just told to stop may still hold its
        # socket for a moment.
        at_a_console.runs += 1
        self.socket = f"tovrin-test-{os.getpid()}-{at_a_console.runs}"

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-L", self.socket] + list(arguments), check=True,
                              capture_output=True, text=True).stdout

    def tearDown(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)

    def start(self, command):
        """Starts the shell command on a new terminal, and records every byte written to
        the terminal. The terminal's own echo is off from the start: Wine's console turns
        it off only once the program first waits for a key, and a key typed before that
        moment would be echoed twice, once by the terminal and once by the program."""
        self.stream = os.path.join(self.streams, f"{self.socket}.stream")
        self.tmux("new-session", "-d", "-x", "100", "-y", "12", f"stty -echo; {command}; "
                  f"echo \"[status $?]\"; sleep {DEADLINE}")
        self.tmux("pipe-pane", "-o", f"cat > {shlex.quote(self.stream)}")

    def screen(self):
        return self.tmux("capture-pane", "-p")

    def written(self):
        """What was written to the terminal, escape sequences and all: the program's echo
        comes between Wine's console hiding and showing the cursor, so that an echo of the
        terminal's own shows as a byte outside that pattern."""
        with open(self.stream, "rb") as stream:
            return repr(stream.read())

    def wait_for(self, text):
        """Waits until the screen shows text; fails as soon as the program has ended without
        it, and at the deadline if it never ends."""
        deadline = time.monotonic() + DEADLINE
        while text not in (screen := self.screen()):
            if "[status" in screen or time.monotonic() > deadline:
                self.fail(f"{text!r} never shown; the screen reads:\n{screen}\n"
                          f"written to the terminal: {self.written()}")
            time.sleep(0.05)

    def test_dialogues_of_the_table_that_a_keyboard_can_type(self):
        typable = [row for row in dialogue_table()
                   if re.fullmatch(rb"[ -~\r\n]*", row[1]) and row[1].endswith(b".")
                   and re.fullmatch(rb"[ -~\n]*", row[2])]
        self.assertGreater(len(typable), 5)
        for name, keys, transcript, _ in typable:
            with self.subTest(name):
                self.start(f"{shlex.quote(RUNNER)} {shlex.quote(TOVRIN)}")
                self.wait_for("int a=")
                for key in keys.decode("ascii"):
                    special = {"\r": "Enter", "\n": "C-j"}.get(key)
                    if special:
                        self.tmux("send-keys", special)
                    else:
                        self.tmux("send-keys", "-l", key)
                self.wait_for("[status")
                shown = [line.rstrip() for line in self.screen().splitlines()]
                while shown and not shown[-1]:
                    shown.pop()
                expected = (transcript.decode("ascii") + "[status 0]").split("\n")
                self.assertEqual(shown, expected, f"written to the terminal: {self.written()}")
                self.tearDown()
                self.new_server()

    TYPEAHEAD = ["down U+006C", "up U+006C", "down U+0073", "up U+0073"]

    def left_after_the_closing_key(self, send, records=()):
        """Runs Tovrin under PENDING_INPUT, which writes the records given (pending_input.cpp)
        to the console while it runs; with none, types the operands 1 and 2. Then send()
        gives the closing key and what follows it. Returns the records that PENDING_INPUT
        listed once Tovrin had ended, up to "end", and the screen."""
        folder, program = os.path.split(TOVRIN)
        self.start(f"cd {shlex.quote(folder)} && {shlex.quote(RUNNER)} "
                   f"{shlex.quote(PENDING_INPUT)} {shlex.quote(program)} "
                   + " ".join(records))
        try:
            self.wait_for("int a=")
            if not records:
                for keys in ("1", "Enter", "+2", "Enter"):
                    self.tmux("send-keys", *(["Enter"] if keys == "Enter" else ["-l", keys]))
            self.wait_for("sum=3;")
            send()
            self.wait_for("[status")
            screen = self.screen()
            self.assertIn("[status 0]", screen, f"written to the terminal: {self.written()}")
        finally:
            # Each run on a terminal of its own, whether it passed or not.
            self.tearDown()
            self.new_server()
        # (The first line of the list follows the echo of the closing key.)
        return re.findall(r"(?:down|up) U\+[0-9A-F]{4}$|end$", screen, re.M), screen

    def test_a_closing_key_of_several_records_leaves_none_of_them(self):
        """A character beyond the Basic Multilingual Plane is a key record for each UTF-16
        half, and an emoji sequence one for each unit: the runtime's reader takes one. The
        other records of the key are dropped; the keys typed after it stay for the next
        program, whole. PENDING_INPUT lists what is left once Tovrin has ended."""
        second_thumbs_up = ["down U+D83D", "up U+D83D", "down U+DC4D", "up U+DC4D"]
        rows = {
            "thumbs_up": ("\U0001F44D", []),
            "thumbs_up_with_a_skin_tone": ("\U0001F44D\U0001F3FD", []),
            "flag": ("\U0001F1EB\U0001F1F7", []),
            "family": ("\U0001F468\u200d\U0001F469\u200d\U0001F467", []),
            "heart_with_a_variation_selector": ("\u2764\ufe0f", []),
            "thumbs_up_then_thumbs_up": ("\U0001F44D\U0001F44D", second_thumbs_up),
            "plain_q": ("q", []),
        }
        for name, (key, left) in rows.items():
            with self.subTest(name):
                listed, _ = self.left_after_the_closing_key(
                    lambda: self.tmux("send-keys", "-l", key + "ls"))
                self.assertEqual(listed, left + self.TYPEAHEAD + ["end"])

    def test_a_closing_key_after_a_press_that_the_reader_passes_over(self):
        """Under Wine the runtime's reader passes over F5, Esc and Home, which give no
        character, and returns the key after them: the rest of that key is dropped all the
        same, though the first record pending was the press passed over."""
        # The press passed over, the key, and how long after the press the key comes: at
        # once (in the same write) or typed after it. (Wine's console takes an Esc that
        # comes in one write with a character for Alt with that character.)
        rows = {
            "grinning_face_after_f5": ("F5", "\U0001F600", 0),
            "grinning_face_200_ms_after_f5": ("F5", "\U0001F600", 0.2),
            "thumbs_up_with_a_skin_tone_200_ms_after_escape":
                ("Escape", "\U0001F44D\U0001F3FD", 0.2),
            "flag_after_home": ("Home", "\U0001F1EB\U0001F1F7", 0),
            "flag_200_ms_after_home": ("Home", "\U0001F1EB\U0001F1F7", 0.2),
        }
        for name, (passed_over, key, after) in rows.items():
            with self.subTest(name):
                def send():
                    if after:
                        self.tmux("send-keys", passed_over)
                        time.sleep(after)
                        self.tmux("send-keys", "-l", key + "ls")
                    else:
                        self.tmux("send-keys", passed_over, key + "ls")
                listed, _ = self.left_after_the_closing_key(send)
                self.assertEqual(listed, self.TYPEAHEAD + ["end"])

    def test_an_arrow_that_the_reader_returns_ends_the_dialogue(self):
        """Wine's reader returns an arrow (its first code, 0xE0: α in code page 437), though
        its _kbhit says no key is waiting: the dialogue ends on it all the same, with no key
        typed after it, and leaves nothing."""
        listed, screen = self.left_after_the_closing_key(lambda: self.tmux("send-keys", "Up"))
        self.assertIn("sum=3;\u03b1", screen)
        self.assertEqual(listed, ["end"])

    def test_a_closing_key_whose_records_come_apart(self):
        """The records of one key that come apart in time are waited for as a terminal's
        bytes are (key_waits.hpp): 500 ms for a low half or after a joiner, 50 ms after a
        whole emoji; a Shift or Ctrl press before the key is no part of it."""
        operands = ["U+0031", "U+000D", "U+002B", "U+0032", "U+000D", "when-waiting"]
        typeahead = ["U+006C", "U+0073"]
        skin_tone = ["down U+D83C", "up U+D83C", "down U+DFFD", "up U+DFFD"]
        # The records written (pending_input.cpp), and those of the key expected left.
        rows = {
            "low_half_100_ms_after_the_high_half": (["U+D83D", "pause:100", "U+DE00"], []),
            "skin_tones_low_half_100_ms_after_its_high_half":
                (["U+D83D", "U+DC4D", "U+D83C", "pause:100", "U+DFFD"], []),
            "person_100_ms_after_a_joiner":
                (["U+D83D", "U+DC68", "U+200D", "pause:100", "U+D83D", "U+DC69"], []),
            # Past the 50 ms, a skin tone is a key of its own, as on a terminal.
            "skin_tone_300_ms_after_a_whole_emoji":
                (["U+D83D", "U+DC4D", "pause:300", "U+D83C", "U+DFFD"], skin_tone),
            "shift_down_with_the_emoji": (["shift", "U+D83D", "U+DE00", "up-shift"], []),
            # (Held longer than a key that the reader may pass over is waited for.)
            "shift_down_700_ms_before_the_emoji":
                (["shift", "pause:700", "U+D83D", "U+DE00", "up-shift"], []),
            "ctrl_down_700_ms_before_the_emoji":
                (["ctrl", "pause:700", "U+D83D", "U+DE00", "up-ctrl"], []),
        }
        for name, (key, left) in rows.items():
            with self.subTest(name):
                listed, _ = self.left_after_the_closing_key(lambda: None,
                                                            operands + key + typeahead)
                self.assertEqual(listed, left + self.TYPEAHEAD + ["end"])

    def test_a_closing_key_whose_characters_the_terminal_sends_apart(self):
        """A family typed a person at a time, 100 ms apart, which reach Wine's console from
        its terminal while Tovrin waits for the next person."""
        people = ["\U0001F468\u200d", "\U0001F469\u200d", "\U0001F467ls"]

        def send():
            for at, piece in enumerate(people):
                if at > 0:
                    time.sleep(0.1)
                self.tmux("send-keys", "-l", piece)

        self.assertEqual(self.left_after_the_closing_key(send)[0], self.TYPEAHEAD + ["end"])

    def test_a_transcript_redirected_to_a_file_is_whole(self):
        # Keys from the console, the transcript to a file: the operator and closing keys are
        # echoed into the file like the rest, not to the console by the runtime's reader.
        with tempfile.TemporaryDirectory() as folder:
            transcript = os.path.join(folder, "transcript.txt")
            self.start(f"{shlex.quote(RUNNER)} {shlex.quote(TOVRIN)} > {shlex.quote(transcript)}")
            deadline = time.monotonic() + DEADLINE
            while not os.path.exists(transcript) or os.path.getsize(transcript) < 6:
                if "[status" in self.screen() or time.monotonic() > deadline:
                    self.fail("the program never started writing its transcript; the screen "
                              f"reads:\n{self.screen()}")
                time.sleep(0.05)
            for key in ("1", "2", "Enter", "+", "3", "Enter", "q"):
                self.tmux("send-keys", *(["Enter"] if key == "Enter" else ["-l", key]))
            self.wait_for("[status 0]")
            with open(transcript, "rb") as written:
                self.assertEqual(written.read(),
                                 b"int a=12;\r\nchar x='+';\r\nint b=3;\r\nsum=15;q")

    def test_keys_from_a_pipe_with_the_transcript_at_the_console(self):
        # Keys from a pipe, the transcript to the console: every key, the operator and the
        # closing key included, comes from the pipe. The console's reader would wait for a
        # key that nobody types there.
        self.start(f"printf '12\\r+3\\rq' | {shlex.quote(RUNNER)} {shlex.quote(TOVRIN)}")
        self.wait_for("[status")
        shown = [line.rstrip() for line in self.screen().splitlines() if line.strip()]
        self.assertEqual(shown, ["int a=12;", "char x='+';", "int b=3;", "sum=15;q[status 0]"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
