#!/usr/bin/env python3
"""The check that the committed joining class table agrees with Unicode's data must fail,
not pass or skip, on a copy of the table with one row left out (its first, then its last).

Usage: table_check_goes_red.py GENERATOR UNICODE_DATA_FOLDER TABLE WORK_FOLDER
Exits 0 when the check fails on each damaged copy, 77 (skipped) where the data files are
missing, as the check itself does, and 1 otherwise.
"""
import os
import subprocess
import sys


def main(generator, data, table, work):
    os.makedirs(work, exist_ok=True)
    with open(table, encoding="utf-8") as file:
        lines = file.read().splitlines(keepends=True)
    rows = [number for number, line in enumerate(lines) if line.lstrip().startswith("{")]
    status = 0
    for which, row in (("first", rows[0]), ("last", rows[-1])):
        damaged = os.path.join(work, f"without_its_{which}_row.inc")
        with open(damaged, "w", encoding="utf-8") as file:
            file.writelines(lines[:row] + lines[row + 1:])
        check = subprocess.run([sys.executable, generator, "--check", data, damaged],
                               capture_output=True, text=True)
        print(f"without its {which} row ({lines[row].strip()}): exit {check.returncode}, "
              f"{check.stdout.strip()}")
        if check.returncode == 77 and not os.path.isdir(os.path.join(data, "emoji")):
            return 77
        if check.returncode != 1 or "differs" not in check.stdout:
            print(f"the check did not fail on a table without its {which} row")
            status = 1
    return status


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
