// What every way of running the real program as a child shares: the deadline of a step,
// checked system calls, the exec in the child, and reading what the child wrote.
#ifndef TESTS_CHILD_EXEC_HPP
#define TESTS_CHILD_EXEC_HPP

#include <chrono>
#include <string>
#include <vector>

// How long any one step of a child may take before the test gives up on it; generous, as
// this is a guard against hangs, not a measure of speed. The slowest step, a program that
// reads a key at a time until its memory runs out, takes some 10 s of a processor to
// itself; CI runs several suites at once on as few as two, and gives it far less.
inline constexpr std::chrono::seconds step_deadline{60};

using test_clock = std::chrono::steady_clock;

// Throws std::system_error for errno, naming what failed.
[[noreturn]] void fail_with_errno(const char* what);
// The same when result is negative.
void check(int result, const char* what);
// What is left until the deadline, for poll(); 0 once it has passed.
int milliseconds_until(test_clock::time_point deadline);

// In the child, just before exec: a clean signal state, no library path or preload from
// outside that could find a library the program should not, then child_setup (if set),
// then the command (command[0] is the program's path). Exits 126 if the exec fails.
[[noreturn]] void exec_in_child(const std::vector<std::string>& command, void (*child_setup)());

// The emulator's command that runs the target's programs in a cross build whose programs this
// machine cannot run itself; empty otherwise.
std::vector<std::string> target_emulator();
// The command that runs a program built for the target: the emulator's command, if any,
// with the program after it.
std::vector<std::string> on_the_target(const std::string& program);

// Appends what one read() of fd gives; open becomes false at its end or on an error.
void append_available(int fd, std::string& into, bool& open);

#endif
