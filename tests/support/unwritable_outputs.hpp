// The ways standard output can refuse the transcript, for the tests of each transport.
#ifndef TESTS_UNWRITABLE_OUTPUTS_HPP
#define TESTS_UNWRITABLE_OUTPUTS_HPP

#include <ostream>

#include "child_setups.hpp"

struct unwritable_output {
    const char* name;
    void (*child_setup)();
    const char* message;  // on standard error, without its line end
};

inline void PrintTo(const unwritable_output& row, std::ostream* out) {
    *out << row.name;
}

#if !TOVRIN_SANITIZED  // a sanitizer's runtime must be the first library loaded
#include <cstdlib>

// Writes to standard output take nothing and report no error.
inline void writes_take_nothing() {
    setenv("LD_PRELOAD", WRITES_TAKE_NOTHING, 1);
}
#endif

inline const unwritable_output unwritable_outputs[] = {
    {"full_device", output_to_full_device, "Tovrin: write error: No space left on device"},
#if !TOVRIN_SANITIZED
    {"write_takes_nothing", writes_take_nothing, "Tovrin: write error: No space left on device"},
#endif
};

#endif
