// Runs the real program as a child process with its standard input and outputs on pipes,
// as a script runs it.
#ifndef TESTS_PIPE_CHILD_HPP
#define TESTS_PIPE_CHILD_HPP

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

struct pipe_run {
    std::string output;       // everything written to standard output
    std::string errors;       // everything written to standard error
    std::string left_unread;  // what the program left of its standard input
    int status = -1;          // as waitpid reports it
};

// Runs program, built for the target (child_exec.hpp's on_the_target), with input as its
// standard input (a pipe, closed after the input) and collects both outputs until it exits.
// child_setup, if set, runs in the child just before exec (for rlimits and redirections).
pipe_run run_on_pipes(const std::string& program, std::string_view input,
                      void (*child_setup)() = nullptr);
// The same for a command with arguments, run as it is given; command[0] is the program's
// path. With a
// reader_delay, the outputs are first read after that long, as a slow reader reads them.
pipe_run run_on_pipes(const std::vector<std::string>& command, std::string_view input,
                      void (*child_setup)() = nullptr,
                      std::chrono::milliseconds reader_delay = std::chrono::milliseconds(0));

#endif
