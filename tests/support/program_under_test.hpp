// The program the tests run: this build's Tovrin, by the path the build hands them.
#ifndef TESTS_PROGRAM_UNDER_TEST_HPP
#define TESTS_PROGRAM_UNDER_TEST_HPP

#include <string>

inline const std::string program = TOVRIN_PROGRAM;

#endif
