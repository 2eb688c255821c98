#!/usr/bin/env python3
"""The joining table's generator names the licence of Unicode's data files by their version:
Unicode-DFS-2015 before 9.0.0, Unicode-DFS-2016 from 9.0.0 up to 15.0.0, Unicode-3.0 from
15.1.0 on, each at both sides of each boundary. (The table's check meets one version alone,
the data files installed here.)

Usage: unicode_licence_by_version_test.py GENERATOR
"""
import importlib.util
import sys

CASES = (
    ("8.0.0", "Unicode-DFS-2015"),
    ("9.0.0", "Unicode-DFS-2016"),
    ("9.0.1", "Unicode-DFS-2016"),
    ("15.0.0", "Unicode-DFS-2016"),
    ("15.0.9", "Unicode-DFS-2016"),
    ("15.1.0", "Unicode-3.0"),
    ("16.0.0", "Unicode-3.0"),
)


def main(generator):
    spec = importlib.util.spec_from_file_location("generator", generator)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    failures = 0
    for version, expected in CASES:
        got = module.licence_of(version)
        if got != expected:
            print(f"FAILED: Unicode {version}: {got}, not {expected}")
            failures += 1
    if failures == 0:
        print("the licence of Unicode's data named as it is at each boundary of its versions")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
