#!/usr/bin/env python3
"""Checks that every test that uses an installed tree waits for the test that installs it.

Usage: check_install_fixtures.py CTEST BUILD_FOLDER [NAME_PREFIX]

An install test (one that runs `cmake --install ... --prefix P` and is the setup of a
fixture F) must run before every test that reads P: each test whose command names P, or a
folder under it, must require F. Otherwise ctest may run it first, and it tests whatever
tree an earlier run left there. The tests are read from `ctest --show-only=json-v1`, as ctest
itself will schedule them; with NAME_PREFIX, only the tests whose names begin with it.
Exits 0 when each such test requires its install's fixture, 1 when one does not (naming
it), 2 when the list cannot be read or holds no install test at all.
"""
import json
import subprocess
import sys


def properties(test):
    return {item["name"]: item["value"] for item in test.get("properties", [])}


def as_list(value):
    return value if isinstance(value, list) else [value]


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    ctest, build = argv[1], argv[2]
    name_prefix = argv[3] if len(argv) == 4 else ""
    listing = subprocess.run([ctest, "--show-only=json-v1", "--test-dir", build],
                             capture_output=True, text=True, check=False)
    if listing.returncode != 0:
        print(f"check_install_fixtures: ctest failed: {listing.stderr}", file=sys.stderr)
        return 2
    tests = [test for test in json.loads(listing.stdout)["tests"]
             if test["name"].startswith(name_prefix)]
    installs = {}
    for test in tests:
        command = test.get("command", [])
        setups = as_list(properties(test).get("FIXTURES_SETUP", []))
        if "--install" in command and "--prefix" in command and setups:
            prefix = command[command.index("--prefix") + 1]
            installs[prefix] = (test["name"], setups)
    if not installs:
        print(f"check_install_fixtures: no install test among {len(tests)} tests",
              file=sys.stderr)
        return 2
    unordered = []
    checked = 0
    for test in tests:
        required = as_list(properties(test).get("FIXTURES_REQUIRED", []))
        for prefix, (install, setups) in installs.items():
            if test["name"] == install:
                continue
            if not any(prefix == word.split("=", 1)[-1] or (prefix + "/") in word
                       for word in test.get("command", [])):
                continue
            checked += 1
            if not set(setups) & set(required):
                unordered.append(f"{test['name']} reads {prefix} but does not wait for "
                                 f"{install} (requires {required or 'no fixture'})")
    for line in unordered:
        print(line)
    if unordered:
        return 1
    print(f"check_install_fixtures: each of {checked} tests that read an installed tree "
          f"waits for its install ({', '.join(name for name, _ in installs.values())})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
