# CMake generated Testfile for 
# Source directory: /work/main/tests
# Build directory: /work/main/build-sanitize/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build-sanitize/tests/unit_tests[1]_include.cmake")
include("/work/main/build-sanitize/tests/program_tests[1]_include.cmake")
