#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void check(int result, const char* what) {
    if (result < 0) {
        fail(what);
    }
}

// The cast drops fractions, so 2.9 ms left gives 2, and a passed deadline gives 0 rather than a
// negative number, which poll() would take as no limit.
int milliseconds_until(clock_type::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// In the child, just before exec: a clean signal state, and no library path from outside
// that could find a library the program should not.
void prepare_and_exec(const std::vector<std::string>& command, void (*child_setup)()) {
    // Blocked and ignored signals both survive an exec, so whatever the test runner had set would
    // otherwise reach the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        signal(signal_number, SIG_DFL);
    }
    unsetenv("LD_LIBRARY_PATH");
    unsetenv("LD_PRELOAD");
    // Runs after the resets above, so signal or environment changes made by the setup last into
    // the program.
    if (child_setup != nullptr) {
        child_setup();
    }
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    // execv() finds the end of the arguments by this null; the pointers before it borrow the
    // strings in command, which must stay alive until the exec.
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    // Reached only when execv() fails. _exit() skips the exit handlers and stdio buffers copied
    // from the test process, which would otherwise run or be flushed twice.
    _exit(126);
}

void append_available(int fd, std::string& into, bool& open) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        // Only the bytes of this one read are added. An interrupted read or an empty nonblocking
        // descriptor leaves both the text and the open flag as they were.
        into.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        open = false;
    }
}

}  // namespace

pipe_run run_on_pipes(const std::string& program, std::string_view input, void (*child_setup)()) {
    return run_on_pipes(std::vector<std::string>{program}, input, child_setup);
}

pipe_run run_on_pipes(const std::vector<std::string>& command, std::string_view input,
                      void (*child_setup)(), std::chrono::milliseconds reader_delay) {
    int in[2];
    int out[2];
    int err[2];
    check(pipe(in), "pipe");
    check(pipe(out), "pipe");
    check(pipe(err), "pipe");
    // The input is written up front, so it must fit the pipe.
    check(fcntl(in[1], F_SETPIPE_SZ, 1 << 20), "F_SETPIPE_SZ");
    // Nothing reads the pipe before the fork, so a write beyond its 1048576 bytes would block for
    // good.
    if (input.size() > (1u << 20)) {
        throw std::invalid_argument("input larger than the pipe");
    }
    for (std::string_view rest = input; !rest.empty();) {
        const ssize_t wrote = write(in[1], rest.data(), rest.size());
        check(static_cast<int>(wrote), "write");
        rest.remove_prefix(static_cast<std::size_t>(wrote));
    }
    // Closed before the fork so that no process holds a write end: the program sees end of input
    // right after the last byte.
    close(in[1]);

    const pid_t pid = fork();
    check(pid, "fork");
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (const int fd : {in[0], out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        prepare_and_exec(command, child_setup);
    }
    // While the parent held these write ends, the reads below would never see the end of the
    // output, even after the child had gone.
    close(out[1]);
    close(err[1]);
    // Output piles up in the pipe meanwhile, and a program that fills it has to cope with a slow
    // reader. The deadline starts only after this delay.
    if (reader_delay.count() > 0) {
        usleep(static_cast<useconds_t>(reader_delay.count() * 1000));
    }

    pipe_run run;
    const auto deadline = clock_type::now() + step_deadline;
    bool out_open = true;
    bool err_open = true;
    while ((out_open || err_open) && clock_type::now() < deadline) {
        // poll() skips an entry whose descriptor is -1, so a stream that has ended no longer wakes
        // the loop while the other is still open.
        pollfd fds[] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, milliseconds_until(deadline)) < 0 && errno != EINTR) {
            fail("poll");
        }
        // Tests for any event, not just POLLIN: a hang-up without data must also lead to the read
        // that finds the end.
        if (fds[0].revents != 0) {
            append_available(out[0], run.output, out_open);
        }
        if (fds[1].revents != 0) {
            append_available(err[0], run.errors, err_open);
        }
    }
    if (out_open || err_open) {
        kill(pid, SIGKILL);
    }
    waitpid(pid, &run.status, 0);
    close(out[0]);
    close(err[0]);

    // The parent kept its read end open through the run, so input the program did not take is
    // still here: of "abc" with one byte read, "bc" is left.
    fcntl(in[0], F_SETFL, O_NONBLOCK);
    char rest[4096];
    for (ssize_t got; (got = read(in[0], rest, sizeof rest)) > 0;) {
        run.left_unread.append(rest, static_cast<std::size_t>(got));
    }
    close(in[0]);
    return run;
}

namespace {

// Used only in the forked shell, hence _exit(). The codes tell failures apart: 125 for a report
// that could not be sent, 124 for a failed wait, 126 for a failed exec.
void send(int fd, const void* bytes, std::size_t size) {
    if (write(fd, bytes, size) != static_cast<ssize_t>(size)) {
        _exit(125);
    }
}

// What an interactive shell does for one job: its own process group, the terminal handed
// to it (unless it starts in the background), a report when it stops, with the terminal's
// attributes then, after which the shell's own mode is put back, and fg or bg on request.
[[noreturn]] void run_as_job_control_shell(const std::string& program, void (*child_setup)(),
                                           bool in_foreground, int reports, int commands) {
    signal(SIGTTOU, SIG_IGN);  // a shell hands the terminal on from the background
    struct termios shell_mode {};
    tcgetattr(STDIN_FILENO, &shell_mode);
    const pid_t job = fork();
    if (job == 0) {
        // Job and shell both set the process group and the foreground, so it is done whichever of
        // them runs first. The job still inherits the ignored SIGTTOU here; prepare_and_exec()
        // puts the default back.
        setpgid(0, 0);
        if (in_foreground) {
            tcsetpgrp(STDIN_FILENO, getpid());
        }
        close(reports);
        close(commands);
        prepare_and_exec({program}, child_setup);
    }
    setpgid(job, job);
    if (in_foreground) {
        tcsetpgrp(STDIN_FILENO, job);
    }
    // Each report is a letter and then raw bytes: J with the job's pid, S with the terminal
    // attributes at a stop, E with the wait status.
    send(reports, "J", 1);
    send(reports, &job, sizeof job);
    for (;;) {
        int status = 0;
        // WUNTRACED makes the call return when the job stops, not only when it ends.
        if (waitpid(job, &status, WUNTRACED) < 0) {
            if (errno == EINTR) {
                continue;
            }
            _exit(124);
        }
        if (WIFSTOPPED(status)) {
            tcsetpgrp(STDIN_FILENO, getpgrp());
            // The job's attributes must be read before the next step overwrites them with the
            // shell's.
            struct termios job_mode {};
            tcgetattr(STDIN_FILENO, &job_mode);
            tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_mode);
            send(reports, "S", 1);
            send(reports, &job_mode, sizeof job_mode);
            char command = 0;
            // End of file here means that the test has closed its end, so the shell has nothing
            // more to do.
            if (read(commands, &command, 1) != 1) {
                _exit(0);
            }
            // The terminal is handed over before SIGCONT; a job woken first could touch it from
            // the background and be stopped again. Any letter other than F continues the job in
            // the background.
            if (command == 'F') {
                tcsetpgrp(STDIN_FILENO, job);
            }
            // The negative number addresses the job's whole process group.
            kill(-job, SIGCONT);
            continue;
        }
        send(reports, "E", 1);
        send(reports, &status, sizeof status);
        _exit(0);
    }
}

// Reads one report from the shell, within the deadline; false if none came.
bool read_report(int fd, void* into, std::size_t size) {
    // One deadline covers the whole report, however many reads its bytes take.
    const auto deadline = clock_type::now() + step_deadline;
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, milliseconds_until(deadline)) <= 0) {
            return false;
        }
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

pty_child::pty_child(const std::string& program, void (*child_setup)(), mode how)
    : pty_child(std::vector<std::string>{program}, child_setup, how) {}

pty_child::pty_child(const std::vector<std::string>& command, void (*child_setup)(), mode how) {
    const bool as_job = how != mode::alone;
    check(openpty(&controller_, &terminal_, nullptr, nullptr, nullptr), "openpty");
    // Typing never blocks (a program that has stopped reading cannot hang the test);
    // reading waits in poll().
    check(fcntl(controller_, F_SETFL, O_NONBLOCK), "fcntl");
    // Taken before the fork, so the program cannot have changed anything yet.
    initial_ = attributes();
    int to_test[2];
    int to_shell[2];
    check(pipe(to_test), "pipe");
    check(pipe(to_shell), "pipe");
    pid_ = fork();
    check(pid_, "fork");
    if (pid_ == 0) {
        // A terminal can become the controlling one only for a session leader that has none, so
        // setsid() must come before TIOCSCTTY.
        setsid();
        ioctl(terminal_, TIOCSCTTY, 0);
        dup2(terminal_, STDIN_FILENO);
        dup2(terminal_, STDOUT_FILENO);
        dup2(terminal_, STDERR_FILENO);
        for (const int fd : {controller_, terminal_, to_test[0], to_shell[1]}) {
            close(fd);
        }
        if (as_job) {
            run_as_job_control_shell(command[0], child_setup, how == mode::as_job, to_test[1],
                                     to_shell[0]);
        }
        close(to_test[1]);
        close(to_shell[0]);
        prepare_and_exec(command, child_setup);
    }
    // With these copies closed, a read of the reports meets end of file once the shell is gone,
    // instead of waiting out the deadline.
    close(to_test[1]);
    close(to_shell[0]);
    reports_ = to_test[0];
    commands_ = to_shell[1];
    if (as_job) {
        char report = 0;
        if (!read_report(reports_, &report, 1) || report != 'J' ||
            !read_report(reports_, &job_, sizeof job_)) {
            throw std::runtime_error("the job-control shell did not start the program");
        }
    }
}

// Takes the next report off the pipe whatever it is; if the job ended instead of stopping, the
// result is false and the E is already consumed.
bool pty_child::wait_until_stopped() {
    char report = 0;
    return read_report(reports_, &report, 1) && report == 'S' &&
           read_report(reports_, &when_stopped_, sizeof when_stopped_);
}

// The shell reads a command only after reporting a stop; one sent earlier stays in the pipe until
// the next stop.
void pty_child::bring_to_foreground() {
    check(static_cast<int>(write(commands_, "F", 1)), "write");
}

void pty_child::continue_in_background() {
    check(static_cast<int>(write(commands_, "B", 1)), "write");
}

int pty_child::wait_for_job() {
    char report = 0;
    int status = -1;
    if (!read_report(reports_, &report, 1) || report != 'E' ||
        !read_report(reports_, &status, sizeof status)) {
        return -1;
    }
    return status;
}

pty_child::~pty_child() {
    // The job is not ended by killing its shell, so it is killed by itself. After wait() both ids
    // are -1, which kill() would take as every process it may signal; the tests for > 0 prevent
    // that.
    if (job_ > 0) {
        kill(job_, SIGKILL);
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(reports_);
    close(commands_);
    if (controller_ >= 0) {
        close(controller_);
    }
    close(terminal_);
}

void pty_child::type(std::string_view keys) {
    const auto deadline = clock_type::now() + step_deadline;
    while (!keys.empty()) {
        pollfd room{controller_, POLLOUT, 0};
        if (poll(&room, 1, milliseconds_until(deadline)) <= 0) {
            throw std::runtime_error("the terminal took no keys before the deadline");
        }
        const ssize_t wrote = write(controller_, keys.data(), keys.size());
        if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
            fail("write");
        }
        // A write may take only part of the keys; the rest goes round again once there is room.
        keys.remove_prefix(wrote > 0 ? static_cast<std::size_t>(wrote) : 0);
    }
}

// Waits at most 10 ms for room and does not report how much was taken, so it suits floods of
// identical keys, not exact input.
void pty_child::type_nonblocking(std::string_view keys) {
    pollfd room{controller_, POLLOUT, 0};
    if (poll(&room, 1, 10) > 0 && write(controller_, keys.data(), keys.size()) < 0) {
        // The terminal is full, or gone: the caller tries again or stops.
    }
}

// False means either that nothing came in time or that the terminal closed; read_until() therefore
// checks the clock itself.
bool pty_child::read_some(clock_type::time_point deadline) {
    pollfd fd{controller_, POLLIN, 0};
    if (poll(&fd, 1, milliseconds_until(deadline)) <= 0) {
        return false;
    }
    bool open = true;
    append_available(controller_, output_, open);
    return open;
}

// Matches only the end of all output so far: "int a=" is found in "int a=" but not in "int a=1".
// The tail should be the last text before the program pauses.
bool pty_child::read_until(std::string_view tail) {
    const auto deadline = clock_type::now() + step_deadline;
    while (!output_.ends_with(tail)) {
        if (clock_type::now() >= deadline) {
            return false;
        }
        read_some(deadline);
    }
    return true;
}

int pty_child::wait() {
    const auto deadline = clock_type::now() + step_deadline;
    int status = -1;
    bool ended = false;
    while (!ended && clock_type::now() < deadline) {
        if (job_ > 0) {
            // The job's status comes from its shell, which ends right after reporting it.
            pollfd report{reports_, POLLIN, 0};
            if (poll(&report, 1, 0) > 0) {
                status = wait_for_job();
                ended = true;
                waitpid(pid_, nullptr, 0);
            }
        } else {
            ended = waitpid(pid_, &status, WNOHANG) == pid_;
        }
        if (!ended) {
            if (controller_ >= 0) {
                // Reading in slices of 10 ms keeps the terminal drained, since a program blocked
                // on a full terminal would never end, and still notices the exit soon.
                read_some(std::min(deadline, clock_type::now() + std::chrono::milliseconds(10)));
            } else {
                usleep(10000);
            }
        }
    }
    if (!ended) {
        if (job_ > 0) {
            kill(job_, SIGKILL);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // Cleared so that the destructor does not signal ids that the system may have given to other
    // processes.
    pid_ = -1;
    job_ = -1;
    // The terminal side stays open here, so whatever the program wrote is still readable.
    while (controller_ >= 0 && read_some(clock_type::now() + std::chrono::milliseconds(50))) {
    }
    return ended ? status : -1;
}

void pty_child::hang_up() {
    close(controller_);
    // Marks the side as closed, so that wait() stops reading from it and the destructor does not
    // close it twice.
    controller_ = -1;
}

// Asks the terminal side, which this object holds open until it is destroyed, so the attributes
// can still be read after the program has ended.
struct termios pty_child::attributes() const {
    struct termios now {};
    check(tcgetattr(terminal_, &now), "tcgetattr");
    return now;
}

void output_to_a_pipe_nobody_reads() {
    int ends[2];
    if (pipe(ends) == 0) {
        // With no reader left, a write raises SIGPIPE, or fails with EPIPE if the program ignores
        // that signal.
        close(ends[0]);
        dup2(ends[1], STDOUT_FILENO);
    }
}

void output_to_full_device() {
    // Opening this device works, but each write to it fails with ENOSPC, as on a full disk.
    dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
}

void input_of_endless_zeros() {
    dup2(open("/dev/zero", O_RDONLY), STDIN_FILENO);
}

void standard_input_and_output_nonblocking() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
        // The flag belongs to the open terminal, not to the descriptor number, so it survives the
        // exec; the flags already set are kept.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
}

bool same_attributes(const struct termios& a, const struct termios& b) {
    // Compared field by field, because padding bytes in the structure could differ between equal
    // settings.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}
