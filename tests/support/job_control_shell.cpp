/*
 * Plays the shell between a test and its job. It forks the job into a process group of its own,
 * then loops: wait for a stop or an end, report it, and after a stop obey orders until one
 * continues the job. Reports are a letter followed by raw bytes of a pid, a status or a termios,
 * so the reader must take them in that order and size.
 */
#include "job_control_shell.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "child_exec.hpp"

namespace {

void send(int fd, const void* bytes, std::size_t size) {
    // A short write would leave the reader out of step, so it ends the shell as an error does.
    if (write(fd, bytes, size) != static_cast<ssize_t>(size)) {
        _exit(125);
    }
}

}  // namespace

struct termios shell_prompt_mode(const struct termios& cooked) {
    struct termios prompt = cooked;
    prompt.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    prompt.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    return prompt;
}

void run_as_job_control_shell(const std::vector<std::string>& command, void (*child_setup)(),
                              bool in_foreground, int reports, int commands) {
    signal(SIGTTOU, SIG_IGN);  // a shell hands the terminal on from the background
    struct termios cooked {};
    tcgetattr(STDIN_FILENO, &cooked);
    struct termios prompt = shell_prompt_mode(cooked);
    if (!in_foreground) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &prompt);
    }
    const pid_t job = fork();
    if (job == 0) {
        // Parent and child both set the group and the foreground, since either may run first after
        // the fork; whichever is later repeats it harmlessly.
        setpgid(0, 0);
        if (in_foreground) {
            tcsetpgrp(STDIN_FILENO, getpid());
        }
        close(reports);
        close(commands);
        exec_in_child(command, child_setup);
    }
    setpgid(job, job);
    if (in_foreground) {
        tcsetpgrp(STDIN_FILENO, job);
    }
    send(reports, "J", 1);
    send(reports, &job, sizeof job);
    for (;;) {
        int status = 0;
        // WUNTRACED makes waitpid return for a stop as well as for an end.
        if (waitpid(job, &status, WUNTRACED) < 0) {
            if (errno == EINTR) {
                continue;
            }
            _exit(124);
        }
        if (!WIFSTOPPED(status)) {
            send(reports, "E", 1);
            send(reports, &status, sizeof status);
            _exit(0);
        }
        tcsetpgrp(STDIN_FILENO, getpgrp());
        struct termios job_mode {};
        // The job's mode must be read before the prompt's replaces it, or the report would show
        // the shell's own.
        tcgetattr(STDIN_FILENO, &job_mode);
        tcsetattr(STDIN_FILENO, TCSADRAIN, &prompt);
        send(reports, "S", 1);
        send(reports, &job_mode, sizeof job_mode);
        char order = 0;
        for (;;) {
            // End of file on the order pipe ends the shell too.
            if (read(commands, &order, 1) != 1) {
                _exit(0);
            }
            if (order != 'U' && order != 'L') {
                break;
            }
#ifdef IUTF8
            // stty iutf8 or stty -iutf8 at the prompt: the mode that fg hands on changes too.
            if (order == 'U') {
                cooked.c_iflag |= IUTF8;
            } else {
                cooked.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
            }
#endif
            prompt = shell_prompt_mode(cooked);
            tcsetattr(STDIN_FILENO, TCSADRAIN, &prompt);
        }
        // Mode and foreground are handed over before SIGCONT, so the job wakes up owning the
        // terminal. Any other order leaves it in the background.
        if (order == 'F') {
            tcsetattr(STDIN_FILENO, TCSADRAIN, &cooked);
            tcsetpgrp(STDIN_FILENO, job);
        } else if (order == 'K') {
            // The stopped job gets this SIGTERM once the SIGCONT below wakes it.
            kill(-job, SIGTERM);
        }
        kill(-job, SIGCONT);
    }
}

bool read_report(int fd, void* into, std::size_t size) {
    // One deadline covers the whole report, however many reads it takes.
    const auto deadline = test_clock::now() + step_deadline;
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
