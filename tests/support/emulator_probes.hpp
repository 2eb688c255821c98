// What the emulator that runs these tests (qemu-user, for a program built for another
// machine) does with signals, found by trying it on the test process itself. The tests of
// the program skip only what the emulator is shown here to get wrong, never by the name of
// an architecture: on a fixed emulator, or on the real machine, they run.
#ifndef TESTS_EMULATOR_PROBES_HPP
#define TESTS_EMULATOR_PROBES_HPP

#include <string>

// Whether a handler installed for signal_number runs when this process raises it.
bool emulator_delivers(int signal_number);

// Why a test that needs signal_number skips where emulator_delivers() says no.
std::string undeliverable_reason(int signal_number);

// Whether a signal in a handler's sa_mask waits until that handler returns.
bool emulator_honours_handler_masks();

#endif
