/*
 * Starts a command on a new pseudo-terminal and drives it from the controlling side: keys are
 * written there, and what the program prints gathers in one string. The constructor forks, and the
 * child either execs the command or becomes a job-control shell that talks to the parent over two
 * pipes. Reports from that shell are read strictly in order, so a stop has to be taken with
 * wait_until_stopped() before wait() can read the end. wait() reaps the child and drains its
 * output; take_unread_input() belongs after it.
 */
#include "pty_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "child_exec.hpp"
#include "job_control_shell.hpp"

namespace {

std::chrono::microseconds processor_time_of(const rusage& usage) {
    using std::chrono::microseconds;
    using std::chrono::seconds;
    // User and system time are summed: 1 s 250000 us of user time and 0 s 50000 us of system time
    // give 1300000 us.
    return seconds(usage.ru_utime.tv_sec) + microseconds(usage.ru_utime.tv_usec) +
           seconds(usage.ru_stime.tv_sec) + microseconds(usage.ru_stime.tv_usec);
}

}  // namespace

pty_child::pty_child(const std::string& program_path, void (*child_setup)(), mode how)
    : pty_child(on_the_target(program_path), child_setup, how) {}

pty_child::pty_child(const std::vector<std::string>& command, void (*child_setup)(), mode how) {
    const bool as_job = how != mode::alone;
    check(openpty(&controller_, &terminal_, nullptr, nullptr, nullptr), "openpty");
    // A terminal in UTF-8, as terminal emulators set theirs up (a new pseudo-terminal is not).
    struct termios utf8 = attributes();
    utf8.c_iflag |= IUTF8;
    check(tcsetattr(terminal_, TCSANOW, &utf8), "tcsetattr");
    // Typing never blocks (a program that has stopped reading cannot hang the test);
    // reading waits in poll().
    check(fcntl(controller_, F_SETFL, O_NONBLOCK), "fcntl");
    // Taken after IUTF8 is set and before the fork, so the program cannot have changed it yet; the
    // shell's prompt mode is derived from it too.
    initial_ = attributes();
    int to_test[2];
    int to_shell[2];
    check(pipe(to_test), "pipe");
    check(pipe(to_shell), "pipe");
    pid_ = fork();
    check(pid_, "fork");
    if (pid_ == 0) {
        // A new session comes first: only a session leader without a controlling terminal can
        // acquire one with TIOCSCTTY.
        setsid();
        ioctl(terminal_, TIOCSCTTY, 0);
        dup2(terminal_, STDIN_FILENO);
        dup2(terminal_, STDOUT_FILENO);
        dup2(terminal_, STDERR_FILENO);
        // A copy of controller_ left open here would keep the terminal alive after hang_up(), and
        // a copy of to_shell[1] would keep the shell from seeing end of file on its commands.
        for (const int fd : {controller_, terminal_, to_test[0], to_shell[1]}) {
            close(fd);
        }
        if (as_job) {
            // Does not return, so the lines below run only for a program that is alone. Both job
            // modes come here; only as_job starts in the foreground.
            run_as_job_control_shell(command, child_setup, how == mode::as_job, to_test[1],
                                     to_shell[0]);
        }
        close(to_test[1]);
        close(to_shell[0]);
        exec_in_child(command, child_setup);
    }
    close(to_test[1]);
    close(to_shell[0]);
    reports_ = to_test[0];
    commands_ = to_shell[1];
    // Returns to the caller only once the job has started. From here on, job_ > 0 is what tells
    // wait() and the destructor that there is a shell in between.
    if (as_job) {
        char report = 0;
        if (!read_report(reports_, &report, 1) || report != 'J' ||
            !read_report(reports_, &job_, sizeof job_)) {
            throw std::runtime_error("the job-control shell did not start the program");
        }
    }
}

// After wait() both pids are -1, so no signal goes to a pid that the system may have given to
// another process. Only pid_ is waited for, because the job is the shell's child.
pty_child::~pty_child() {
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

// A report with another letter is consumed all the same and gives false.
bool pty_child::wait_until_stopped() {
    char report = 0;
    return read_report(reports_, &report, 1) && report == 'S' &&
           read_report(reports_, &when_stopped_, sizeof when_stopped_);
}

void pty_child::command_the_shell(char command) {
    check(static_cast<int>(write(commands_, &command, 1)), "write");
}

void pty_child::bring_to_foreground() {
    command_the_shell('F');
}

void pty_child::continue_in_background() {
    command_the_shell('B');
}

void pty_child::kill_stopped_job() {
    command_the_shell('K');
}

void pty_child::set_utf8_at_the_prompt(bool utf8) {
    command_the_shell(utf8 ? 'U' : 'L');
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

// One deadline covers all the keys, not each write. After a short write only the rest is offered
// again: 905 bytes if 4095 of 5000 were taken.
void pty_child::type(std::string_view keys) {
    const auto deadline = test_clock::now() + step_deadline;
    while (!keys.empty()) {
        pollfd room{controller_, POLLOUT, 0};
        if (poll(&room, 1, milliseconds_until(deadline)) <= 0) {
            throw std::runtime_error("the terminal took no keys before the deadline");
        }
        const ssize_t wrote = write(controller_, keys.data(), keys.size());
        if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
            fail_with_errno("write");
        }
        keys.remove_prefix(wrote > 0 ? static_cast<std::size_t>(wrote) : 0);
    }
}

// Waits 10 ms at most, and leaves output_ alone, which wait() may be appending to in another
// thread.
std::size_t pty_child::type_nonblocking(std::string_view keys) {
    pollfd room{controller_, POLLOUT, 0};
    if (poll(&room, 1, 10) <= 0) {
        return 0;
    }
    // Nothing written: the terminal is full, or gone, and the caller tries again or stops.
    const ssize_t wrote = write(controller_, keys.data(), keys.size());
    return wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
}

// False means either that nothing came in time or that the terminal has closed; read_until() goes
// by its own clock instead.
bool pty_child::read_some(test_clock::time_point deadline) {
    pollfd fd{controller_, POLLIN, 0};
    if (poll(&fd, 1, milliseconds_until(deadline)) <= 0) {
        return false;
    }
    bool open = true;
    append_available(controller_, output_, open);
    return open;
}

// The tail is compared before anything is read, so output that already ends with it succeeds at
// once, even if keys have been typed since.
bool pty_child::read_until(std::string_view tail) {
    const auto deadline = test_clock::now() + step_deadline;
    while (!output_.ends_with(tail)) {
        if (test_clock::now() >= deadline) {
            return false;
        }
        read_some(deadline);
    }
    return true;
}

int pty_child::wait() {
    const auto deadline = test_clock::now() + step_deadline;
    int status = -1;
    bool ended = false;
    while (!ended && test_clock::now() < deadline) {
        if (job_ > 0) {
            // The job's status comes from its shell, which ends right after reporting it.
            pollfd report{reports_, POLLIN, 0};
            if (poll(&report, 1, 0) > 0) {
                status = wait_for_job();
                ended = true;
                waitpid(pid_, nullptr, 0);
            }
        } else {
            // wait4() gives the usage of this one child, and returns 0 while it is still running.
            rusage usage{};
            ended = wait4(pid_, &status, WNOHANG, &usage) == pid_;
            if (ended) {
                processor_time_ = processor_time_of(usage);
            }
        }
        if (!ended) {
            if (controller_ >= 0) {
                // Reading goes on while waiting, since a program blocked on a full terminal would
                // never end. The 10 ms slices let its end be noticed soon.
                read_some(std::min(deadline, test_clock::now() + std::chrono::milliseconds(10)));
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
    pid_ = -1;
    job_ = -1;
    // The terminal side stays open here, so whatever the program wrote is still readable.
    while (controller_ >= 0 && read_some(test_clock::now() + std::chrono::milliseconds(50))) {
    }
    return ended ? status : -1;
}

std::string pty_child::take_unread_input() {
    // Read in key mode, without waiting, so that whatever the line discipline holds comes
    // out as the bytes typed.
    struct termios raw = attributes();
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps the pending input, which TCSAFLUSH would discard.
    check(tcsetattr(terminal_, TCSANOW, &raw), "tcsetattr");
    std::string unread;
    // Without waiting, a read that finds nothing returns 0, which ends the loop.
    for (bool open = true; open;) {
        append_available(terminal_, unread, open);
    }
    return unread;
}

// The -1 makes wait() sleep between checks instead of reading, and keeps the destructor from
// closing the descriptor twice.
void pty_child::hang_up() {
    close(controller_);
    controller_ = -1;
}

struct termios pty_child::attributes() const {
    struct termios now {};
    check(tcgetattr(terminal_, &now), "tcgetattr");
    return now;
}

struct termios pty_child::shell_prompt_attributes() const {
    return shell_prompt_mode(initial_);
}

bool same_attributes(const struct termios& a, const struct termios& b) {
    // Compared field by field, as a memcmp of the whole structure would take in its padding as
    // well.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

bool in_key_mode(const struct termios& attributes) {
    // One flag left set is enough to fail: with ICANON and ECHO off but IEXTEN on, the masked
    // value is not zero.
    return (attributes.c_lflag & (ICANON | ECHO | IEXTEN)) == 0 && (attributes.c_iflag & IXON) == 0;
}
