#include "child_exec.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

void fail_with_errno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void check(int result, const char* what) {
    if (result < 0) {
        fail_with_errno(what);
    }
}

int milliseconds_until(test_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - test_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void exec_in_child(const std::vector<std::string>& command, void (*child_setup)()) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        signal(signal_number, SIG_DFL);
    }
    unsetenv("LD_LIBRARY_PATH");
    unsetenv("LD_PRELOAD");
    if (child_setup != nullptr) {
        child_setup();
    }
    // The loader splits LD_PRELOAD at spaces and colons, so the one library that a setup
    // preloads, when its path holds either (a build tree under "sp ace"), is named by a
    // descriptor of it instead, left open across the exec for the loader to read.
    if (const char* preload = getenv("LD_PRELOAD");
        preload != nullptr && std::strpbrk(preload, " :") != nullptr) {
        const int library = open(preload, O_RDONLY);
        if (library >= 0) {
            setenv("LD_PRELOAD", ("/proc/self/fd/" + std::to_string(library)).c_str(), 1);
        }
    }
    std::vector<std::string> words = command;
    // A library that the setup preloads is the target's: under an emulator it goes to the
    // emulated program alone, not to the emulator, which is a program of this machine.
    const std::vector<std::string> emulator = target_emulator();
    const char* preload = getenv("LD_PRELOAD");
    if (!emulator.empty() && preload != nullptr && words[0] == emulator[0]) {
        words.insert(words.begin() + 1, {"-E", std::string("LD_PRELOAD=") + preload});
        unsetenv("LD_PRELOAD");
    }
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (const std::string& argument : words) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    _exit(126);
}

std::vector<std::string> target_emulator() {
    // The emulator's words, separated by '|' (TARGET_EMULATOR is empty without one).
    std::vector<std::string> words;
    const std::string_view emulator = TARGET_EMULATOR;
    for (std::size_t at = 0; at < emulator.size();) {
        const std::size_t end = std::min(emulator.find('|', at), emulator.size());
        words.emplace_back(emulator.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::vector<std::string> on_the_target(const std::string& program) {
    std::vector<std::string> command = target_emulator();
    command.push_back(program);
    return command;
}

void append_available(int fd, std::string& into, bool& open) {
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        into.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        open = false;
    }
}
