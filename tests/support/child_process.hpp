// Runs the real program as a child process, on pipes or on a pseudo-terminal.
#ifndef TESTS_CHILD_PROCESS_HPP
#define TESTS_CHILD_PROCESS_HPP

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// How long any one step of a child may take before the test gives up on it; generous, as
// this is a guard against hangs, not a measure of speed.
inline constexpr std::chrono::seconds step_deadline{20};

struct pipe_run {
    std::string output;       // everything written to standard output
    std::string errors;       // everything written to standard error
    std::string left_unread;  // what the program left of its standard input
    int status = -1;          // as waitpid reports it
};

// Runs program with input as its standard input (a pipe, closed after the input) and
// collects both outputs until it exits. child_setup, if set, runs in the child just before
// exec (for rlimits and redirections).
pipe_run run_on_pipes(const std::string& program, std::string_view input,
                      void (*child_setup)() = nullptr);
// The same for a command with arguments; command[0] is the program's path. With a
// reader_delay, the outputs are first read after that long, as a slow reader reads them.
pipe_run run_on_pipes(const std::vector<std::string>& command, std::string_view input,
                      void (*child_setup)() = nullptr,
                      std::chrono::milliseconds reader_delay = std::chrono::milliseconds(0));

// The program on a pseudo-terminal as its controlling terminal: standard input, output and
// error all on the terminal, in a session of its own. As a job, it runs under a minimal
// job-control shell instead, in a process group of its own in that shell's session, so that
// it can be stopped, continued in the background and brought back to the foreground; the
// shell starts it as the foreground job, or in the background. Like bash, the shell puts
// the terminal back in the mode it had before the job whenever the job stops.
class pty_child {
public:
    enum class mode { alone, as_job, as_background_job };
    explicit pty_child(const std::string& program, void (*child_setup)() = nullptr,
                       mode how = mode::alone);
    // The same for a command with arguments (alone only); command[0] is the program's path.
    explicit pty_child(const std::vector<std::string>& command, void (*child_setup)() = nullptr,
                       mode how = mode::alone);
    ~pty_child();
    pty_child(const pty_child&) = delete;
    pty_child& operator=(const pty_child&) = delete;

    // Types the keys at the terminal, in as few writes as it takes, as a paste arrives.
    void type(std::string_view keys);
    // Types what the terminal takes of the keys within a moment, perhaps nothing; safe to
    // call from another thread while this one waits.
    void type_nonblocking(std::string_view keys);
    // Reads the terminal's output until everything read ends with tail; false at the deadline.
    bool read_until(std::string_view tail);
    // Waits for the program to end, reading the rest of its output; the waitpid status, or
    // -1 if it did not end by the deadline (it is then killed).
    int wait();
    // As a job: waits until the program has stopped (the shell has the terminal back then);
    // false at the deadline or if it ended instead.
    bool wait_until_stopped();
    // The terminal's attributes at the moment the shell heard of the last stop, before it
    // put its own mode back.
    const struct termios& attributes_when_stopped() const { return when_stopped_; }
    // As a job: makes it the foreground job again and continues it, as fg does.
    void bring_to_foreground();
    // As a job: continues it and leaves it in the background, as bg does.
    void continue_in_background();
    // As a job: the program's own pid (pid() is the shell's then).
    pid_t job_pid() const { return job_; }
    // Closes the terminal's controlling side, as a terminal emulator that goes away does.
    void hang_up();

    // The terminal's attributes now, and as they were before the program started.
    struct termios attributes() const;
    const struct termios& initial_attributes() const { return initial_; }
    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }

private:
    bool read_some(std::chrono::steady_clock::time_point deadline);

    int wait_for_job();

    int controller_ = -1;  // the master side: keys in, transcript out
    int terminal_ = -1;    // the program's side, kept open here to read its attributes
    pid_t pid_ = -1;       // the program, or the shell when it runs as a job
    pid_t job_ = -1;       // the program when it runs as a job
    int reports_ = -1;     // from the shell: 'J' job's pid, 'S' stopped, 'E' ended with status
    int commands_ = -1;    // to the shell: 'F' to bring the job back to the foreground
    std::string output_;
    struct termios initial_ {};
    struct termios when_stopped_ {};
};

// Child setups: standard output to a pipe whose reading end is already closed, as when
// the reader of a pipeline has gone; standard output to /dev/full, where every write
// fails; standard input from /dev/zero, an endless operand (code 0 never ends one).
void output_to_a_pipe_nobody_reads();
void output_to_full_device();
void input_of_endless_zeros();
// Child setup: standard input and output non-blocking, as another program that shares the
// descriptions may leave them.
void standard_input_and_output_nonblocking();

// Whether two sets of terminal attributes are the same in every flag, key and speed.
bool same_attributes(const struct termios& a, const struct termios& b);

#endif
