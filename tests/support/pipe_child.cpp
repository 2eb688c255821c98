/*
 * Runs a command with its standard input, output and error on pipes and gathers what it wrote,
 * what it left unread and its wait status. The input goes into its pipe before the fork; the
 * parent then polls the two outputs until both close or the step deadline passes, and reaps the
 * child. The parent holds the input pipe's reading end throughout, so bytes the child did not take
 * outlive it.
 */
#include "pipe_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <stdexcept>

#include "child_exec.hpp"

namespace {

constexpr std::size_t pipe_room = 1u << 20;

// A pipe that already holds the whole input, its writing end closed; the reading end.
int pipe_holding(std::string_view input) {
    int ends[2];
    check(pipe(ends), "pipe");
    // The input is written up front, so it must fit the pipe.
    check(fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(pipe_room)), "F_SETPIPE_SZ");
    // Nothing reads the pipe yet, so a write past its capacity would block here for good.
    if (input.size() > pipe_room) {
        throw std::invalid_argument("input larger than the pipe");
    }
    while (!input.empty()) {
        const ssize_t wrote = write(ends[1], input.data(), input.size());
        check(static_cast<int>(wrote), "write");
        input.remove_prefix(static_cast<std::size_t>(wrote));
    }
    // With the only writing end closed before the fork, the child gets end-of-file right after the
    // last byte.
    close(ends[1]);
    return ends[0];
}

struct output_pipes {
    int out[2];
    int err[2];
};

pid_t start_on_pipes(const std::vector<std::string>& command, void (*child_setup)(), int input,
                     const output_pipes& pipes) {
    const pid_t pid = fork();
    check(pid, "fork");
    if (pid == 0) {
        dup2(input, STDIN_FILENO);
        dup2(pipes.out[1], STDOUT_FILENO);
        dup2(pipes.err[1], STDERR_FILENO);
        for (const int fd : {input, pipes.out[0], pipes.out[1], pipes.err[0], pipes.err[1]}) {
            close(fd);
        }
        exec_in_child(command, child_setup);
    }
    // Were these writing ends kept open here, the outputs would never reach end-of-file and
    // collect_outputs would run to its deadline.
    close(pipes.out[1]);
    close(pipes.err[1]);
    return pid;
}

// Reads both outputs until the child has closed them, or kills it at the deadline; then
// reaps it.
void collect_outputs(pid_t pid, int out, int err, pipe_run& run) {
    const auto deadline = test_clock::now() + step_deadline;
    bool out_open = true;
    bool err_open = true;
    while ((out_open || err_open) && test_clock::now() < deadline) {
        // poll() skips a negative descriptor and leaves its revents at 0, so an output that has
        // closed is not read again.
        pollfd fds[] = {{out_open ? out : -1, POLLIN, 0}, {err_open ? err : -1, POLLIN, 0}};
        if (poll(fds, 2, milliseconds_until(deadline)) < 0 && errno != EINTR) {
            fail_with_errno("poll");
        }
        // Any event counts, since a pipe closed with nothing left in it reports POLLHUP without
        // POLLIN.
        if (fds[0].revents != 0) {
            append_available(out, run.output, out_open);
        }
        if (fds[1].revents != 0) {
            append_available(err, run.errors, err_open);
        }
    }
    if (out_open || err_open) {
        kill(pid, SIGKILL);
    }
    waitpid(pid, &run.status, 0);
    close(out);
    close(err);
}

// Whatever is still in the input pipe, which this closes.
std::string left_in(int input) {
    fcntl(input, F_SETFL, O_NONBLOCK);
    std::string rest;
    char buffer[4096];
    for (ssize_t got; (got = read(input, buffer, sizeof buffer)) > 0;) {
        rest.append(buffer, static_cast<std::size_t>(got));
    }
    close(input);
    return rest;
}

}  // namespace

pipe_run run_on_pipes(const std::string& program, std::string_view input, void (*child_setup)()) {
    return run_on_pipes(on_the_target(program), input, child_setup);
}

pipe_run run_on_pipes(const std::vector<std::string>& command, std::string_view input,
                      void (*child_setup)(), std::chrono::milliseconds reader_delay) {
    const int keys = pipe_holding(input);
    output_pipes pipes{};
    check(pipe(pipes.out), "pipe");
    check(pipe(pipes.err), "pipe");
    const pid_t pid = start_on_pipes(command, child_setup, keys, pipes);
    if (reader_delay.count() > 0) {
        // The deadline starts after this pause, in collect_outputs; 300 ms is 300000 microseconds
        // here.
        usleep(static_cast<useconds_t>(reader_delay.count() * 1000));
    }
    pipe_run run;
    collect_outputs(pid, pipes.out[0], pipes.err[0], run);
    run.left_unread = left_in(keys);
    return run;
}
