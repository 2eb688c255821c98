// Runs the real program as a child process on a pseudo-terminal, as a user at a terminal
// runs it: alone, or as a job under a job-control shell.
#ifndef TESTS_PTY_CHILD_HPP
#define TESTS_PTY_CHILD_HPP

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// The program on a pseudo-terminal as its controlling terminal, one in UTF-8 (IUTF8 set, as
// terminal emulators have it): standard input, output and error all on the terminal, in a
// session of its own (and so in a process group that the kernel counts as orphaned: a stop
// signal with its default action is discarded there). As a job, it runs under a minimal
// job-control shell instead (job_control_shell.hpp), in a process group of its own in that
// shell's session, so that it can be stopped, continued in the background, brought back to
// the foreground and ended while stopped; the shell starts it as the foreground job, or in
// the background.
class pty_child {
public:
    enum class mode { alone, as_job, as_background_job };
    // A program built for the target (child_exec.hpp's on_the_target).
    explicit pty_child(const std::string& program_path, void (*child_setup)() = nullptr,
                       mode how = mode::alone);
    // A command with arguments, run as it is given; command[0] is the program's path.
    explicit pty_child(const std::vector<std::string>& command, void (*child_setup)() = nullptr,
                       mode how = mode::alone);
    ~pty_child();
    pty_child(const pty_child&) = delete;
    pty_child& operator=(const pty_child&) = delete;

    // Types the keys at the terminal, in as few writes as it takes, as a paste arrives.
    void type(std::string_view keys);
    // Types what the terminal takes of the keys within a moment, perhaps nothing, and says
    // how many it took; safe to call from another thread while this one waits.
    std::size_t type_nonblocking(std::string_view keys);
    // Reads the terminal's output until everything read ends with tail; false at the deadline.
    bool read_until(std::string_view tail);
    // Waits for the program to end, reading the rest of its output; the waitpid status, or
    // -1 if it did not end by the deadline (it is then killed).
    int wait();
    // Alone: the processor time (user and system) that the program used, once wait() has
    // seen it end.
    std::chrono::microseconds processor_time() const { return processor_time_; }
    // Takes every byte that is waiting to be read on the program's side of the terminal, as
    // the next program to read the terminal would get it (the program must have ended).
    std::string take_unread_input();

    // As a job: waits until the program has stopped (the shell has the terminal back then);
    // false at the deadline or if it ended instead.
    bool wait_until_stopped();
    // The terminal's attributes at the moment the shell heard of the last stop, before it
    // put its own mode in.
    const struct termios& attributes_when_stopped() const { return when_stopped_; }
    // As a job: makes it the foreground job again and continues it, as fg does.
    void bring_to_foreground();
    // As a job: continues it and leaves it in the background, as bg does.
    void continue_in_background();
    // As a stopped job: ends it as kill %1 does, SIGTERM and then SIGCONT.
    void kill_stopped_job();
    // As a stopped job: stty iutf8 (true) or stty -iutf8 at the shell's prompt, before fg.
    void set_utf8_at_the_prompt(bool utf8);
    // As a job: the program's own pid (pid() is the shell's then).
    pid_t job_pid() const { return job_; }
    // Closes the terminal's controlling side, as a terminal emulator that goes away does.
    void hang_up();

    // The terminal's attributes now, and as they were before the program started.
    struct termios attributes() const;
    const struct termios& initial_attributes() const { return initial_; }
    // The mode the job-control shell keeps the terminal in while it waits for a command.
    struct termios shell_prompt_attributes() const;
    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }

private:
    bool read_some(std::chrono::steady_clock::time_point deadline);
    void command_the_shell(char command);
    int wait_for_job();

    int controller_ = -1;  // the master side: keys in, transcript out
    int terminal_ = -1;    // the program's side, kept open here to read its attributes
    pid_t pid_ = -1;       // the program, or the shell when it runs as a job
    pid_t job_ = -1;       // the program when it runs as a job
    int reports_ = -1;     // from the shell (job_control_shell.hpp)
    int commands_ = -1;    // to the shell: 'F', 'B' or 'K' (job_control_shell.hpp)
    std::string output_;
    std::chrono::microseconds processor_time_{0};
    struct termios initial_ {};
    struct termios when_stopped_ {};
};

// Whether two sets of terminal attributes are the same in every flag, key and speed.
bool same_attributes(const struct termios& a, const struct termios& b);

// Whether the attributes are the program's key mode: no line editing, no echo, no extended
// input processing and no XON/XOFF. (A shell's prompt mode is not: it keeps the last two.)
bool in_key_mode(const struct termios& attributes);

#endif
