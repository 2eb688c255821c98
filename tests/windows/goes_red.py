#!/usr/bin/env python3
"""Proves that a group of the Windows program tests can fail: runs the group with another
Windows program in Tovrin.exe's place and passes only if the group then fails as a test
does, with a non-zero exit status and unittest's FAILED line. Whatever stands between the
tests and ctest (a runner that drops exit statuses, say) would turn this red.

Usage: goes_red.py STAND_IN GROUP, with the environment of program_test.py.
"""

import os
import re
import subprocess
import sys

stand_in, group = sys.argv[1], sys.argv[2]
tests = os.path.join(os.path.dirname(os.path.abspath(__file__)), "program_test.py")
# With the full guard against hangs: a group goes red as soon as its program has ended
# without the expected screen, not at the deadline.
environment = dict(os.environ, TOVRIN_EXE=stand_in)
done = subprocess.run([sys.executable, tests, group], env=environment, capture_output=True,
                      text=True, timeout=600)
failed = re.search(r"^FAILED \((failures|errors)=\d+", done.stderr, re.M)
if done.returncode != 0 and failed:
    print(f"{group} failed with {stand_in} in Tovrin.exe's place, as it must")
    sys.exit(0)
print(f"{group} did not fail with {stand_in} in Tovrin.exe's place "
      f"(exit status {done.returncode}):\n{done.stderr}", file=sys.stderr)
sys.exit(1)
