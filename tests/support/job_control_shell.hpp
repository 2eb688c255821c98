// A minimal job-control shell for one job, run in the child of a pty_child: what an
// interactive shell does with the terminal around a job that stops, goes to the background,
// comes back and ends.
#ifndef TESTS_JOB_CONTROL_SHELL_HPP
#define TESTS_JOB_CONTROL_SHELL_HPP

#include <termios.h>

#include <cstddef>
#include <string>
#include <vector>

// Reports from the shell, on its report pipe:
//   'J' and the job's pid_t, once it has started;
//   'S' and the termios the terminal had when the shell heard of a stop, before the shell
//       put its prompt mode in;
//   'E' and the job's waitpid status, when it has ended (the shell then exits).
// Commands to the shell, on its command pipe, each given while the job is stopped:
//   'F' fg: the terminal back in the mode the job started in, handed to the job, then
//       SIGCONT;
//   'B' bg: SIGCONT alone, the terminal left as the shell's prompt has it;
//   'K' kill %1 of a stopped job: SIGTERM, then SIGCONT, the terminal left as the prompt
//       has it;
//   'U' and 'L' stty iutf8 and stty -iutf8 at the prompt: the terminal's cooked mode, which
//       fg hands to the job, changed so (the shell then waits for the next command).
// The prompt mode is a readline's (see shell_prompt_mode); the shell is in it whenever it
// waits for a command, and a job started in the background starts with the terminal in it.
[[noreturn]] void run_as_job_control_shell(const std::vector<std::string>& command,
                                           void (*child_setup)(), bool in_foreground, int reports,
                                           int commands);

// The mode in which the shell waits for a command, given the terminal's cooked mode: no
// canonical input, no echo, no CR-to-LF translation, as a line editor sets it.
struct termios shell_prompt_mode(const struct termios& cooked);

// Reads one whole report of size bytes within the step deadline; false if none came.
bool read_report(int fd, void* into, std::size_t size);

#endif
