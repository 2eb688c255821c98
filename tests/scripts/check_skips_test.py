#!/usr/bin/env python3
"""check_skips_test.py CHECK_SKIPS: tests/check-skips on small recorded ctest results.

The script is copied into a tiny source tree of its own (a CMakePresets.json, the lists of
expected skips, and a build folder with ctest's JUnit file), since it reads the tree it
stands in. Each case gives the tests that ran and skipped and the list, and the exit status
and message it must give.
"""
import os
import shutil
import subprocess
import sys
import tempfile

PRESETS = """{
  "version": 6,
  "configurePresets": [
    {"name": "base", "hidden": true, "binaryDir": "${sourceDir}/build-${presetName}"},
    {"name": "plain", "inherits": "base"},
    {"name": "unlisted", "inherits": "base"}
  ],
  "testPresets": [
    {"name": "plain", "configurePreset": "plain"},
    {"name": "unlisted", "configurePreset": "unlisted"}
  ]
}
"""


def junit(ran, skipped):
    """ctest's JUnit file for tests that ran and tests that skipped (GoogleTest's output)."""
    cases = []
    for name in ran:
        cases.append(f'<testcase name="{name}" classname="{name}" time="0" status="run">'
                     f"<system-out>[       OK ] {name}</system-out></testcase>")
    for name in skipped:
        cases.append(f'<testcase name="{name}" classname="{name}" time="0" status="notrun">'
                     '<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>'
                     f"<system-out>[ RUN      ] {name}\n./x.cpp:1: Skipped\nno terminal here\n"
                     f"[  SKIPPED ] {name}</system-out></testcase>")
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<testsuite name="(empty)" tests="{len(cases)}">\n' + "\n".join(cases) +
            "\n</testsuite>\n")


# (name, preset, tests that ran, tests that skipped, the list (None: no list), the status it
# must exit with, a text its output must hold)
CASES = [
    ("skips as listed", "plain", ["a", "b"], ["c"], "# a comment\n\nc no terminal\n",
     0, "1 of 3 tests skipped, each as listed"),
    ("none listed, none skipped", "plain", ["a"], [], "# none\n", 0, "0 of 1 tests skipped"),
    ("a skip not listed", "plain", ["a"], ["c"], "# none\n",
     1, "skipped, but not listed for plain: c (no terminal here)"),
    ("a listed test that ran", "plain", ["a", "c"], [], "c no terminal\n",
     1, "but ran and did not skip: c"),
    ("a listed test that did not run", "plain", ["a"], [], "c no terminal\n",
     1, "but did not run at all: c"),
    ("a list that includes another", "plain", ["a"], ["c"], "include shared\n",
     0, "1 of 2 tests skipped, each as listed"),
    ("a listed test without a reason", "plain", ["a"], ["c"], "c\n",
     2, "c is listed without a reason"),
    ("a preset without a list", "unlisted", ["a"], [], None, 2, "no list of expected skips"),
    ("a preset that does not exist", "other", ["a"], [], "# none\n", 2, "no test preset"),
]


def run_case(script, root, case):
    name, preset, ran, skipped, listed, status, text = case
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "tests", "expected-skips"))
    shutil.copy(script, os.path.join(root, "tests", "check-skips"))
    with open(os.path.join(root, "CMakePresets.json"), "w", encoding="utf-8") as file:
        file.write(PRESETS)
    with open(os.path.join(root, "tests", "expected-skips", "shared"), "w",
              encoding="utf-8") as file:
        file.write("c no terminal\n")
    if listed is not None:
        with open(os.path.join(root, "tests", "expected-skips", preset), "w",
                  encoding="utf-8") as file:
            file.write(listed)
    os.makedirs(os.path.join(root, f"build-{preset}"))
    with open(os.path.join(root, f"build-{preset}", "test-results.xml"), "w",
              encoding="utf-8") as file:
        file.write(junit(ran, skipped))
    result = subprocess.run([sys.executable, os.path.join(root, "tests", "check-skips"), preset],
                            capture_output=True, text=True, check=False)
    output = result.stdout + result.stderr
    if result.returncode != status or text not in output:
        print(f"FAILED: {name}: exit {result.returncode} (expected {status}), output:\n{output}")
        return False
    print(f"ok: {name}")
    return True


def main(argv):
    script = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as work:
        results = [run_case(script, os.path.join(work, "tree"), case) for case in CASES]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
