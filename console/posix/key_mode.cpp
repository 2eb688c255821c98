#include "key_mode.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Signals whose default action ends the process; the terminal is restored before each of
// them takes effect.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
                                  SIGABRT, SIGBUS,  SIGFPE,    SIGILL,  SIGSEGV, SIGSYS};
// Signals whose default action stops the process (job control).
constexpr int stopping_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

constexpr int terminal = STDIN_FILENO;

// State shared with the signal handlers. It is written only while the handlers cannot run
// for it (before they are installed, after they are removed, or inside a handler, where
// every handled signal is blocked).
struct termios user_attributes;
volatile sig_atomic_t key_mode_on = 0;
struct sigaction previous_actions[NSIG];
bool handled[NSIG];

// A terminal without job control (not the controlling terminal) counts as foreground.
bool in_foreground() {
    const pid_t foreground = tcgetpgrp(terminal);
    return foreground == -1 || foreground == getpgrp();
}

// Saves the terminal's attributes and switches it to the key mode; async-signal-safe.
void enter_key_mode() {
    struct termios attributes;
    if (tcgetattr(terminal, &attributes) != 0) {
        return;
    }
    user_attributes = attributes;
    attributes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | PARMRK);
    attributes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    // TCSANOW: TCSAFLUSH would throw away keys that were typed ahead or pasted.
    if (tcsetattr(terminal, TCSANOW, &attributes) == 0) {
        key_mode_on = 1;
    }
}

// Gives the terminal back the attributes it had; async-signal-safe.
void leave_key_mode() {
    if (key_mode_on) {
        tcsetattr(terminal, TCSANOW, &user_attributes);
        key_mode_on = 0;
    }
}

void set_action(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int blocked : ending_signals) {
        sigaddset(&action.sa_mask, blocked);
    }
    for (const int blocked : stopping_signals) {
        sigaddset(&action.sa_mask, blocked);
    }
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

// Lets the signal take its default effect now, from inside its own handler.
void raise_with_default_action(int signal_number) {
    set_action(signal_number, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal_number);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signal_number);
}

extern "C" void on_ending_signal(int signal_number) {
    leave_key_mode();
    raise_with_default_action(signal_number);
}

extern "C" void on_stopping_signal(int signal_number) {
    const int saved_errno = errno;
    // A job in the background must not touch the terminal the shell is using.
    if (in_foreground()) {
        leave_key_mode();
    }
    raise_with_default_action(signal_number);
    // Continued: the key mode returns if this job is now in the foreground; if it is not,
    // the next read stops it again until it is.
    set_action(signal_number, on_stopping_signal);
    if (!key_mode_on && in_foreground()) {
        enter_key_mode();
    }
    errno = saved_errno;
}

// Installs the handler unless the signal was inherited as ignored, which stays ignored.
void take_signal(int signal_number, void (*handler)(int)) {
    struct sigaction& previous = previous_actions[signal_number];
    sigaction(signal_number, nullptr, &previous);
    handled[signal_number] = previous.sa_handler != SIG_IGN;
    if (handled[signal_number]) {
        set_action(signal_number, handler);
    }
}

void give_back_signal(int signal_number) {
    if (handled[signal_number]) {
        sigaction(signal_number, &previous_actions[signal_number], nullptr);
        handled[signal_number] = false;
    }
}

}  // namespace

key_mode::key_mode() {
    if (!isatty(terminal)) {
        return;
    }
    for (const int signal_number : ending_signals) {
        take_signal(signal_number, on_ending_signal);
    }
    for (const int signal_number : stopping_signals) {
        take_signal(signal_number, on_stopping_signal);
    }
    // Started in the background, the program waits for the foreground before it touches
    // the terminal: its first read stops it, and the stop handler enters the mode on return.
    if (in_foreground()) {
        enter_key_mode();
    }
}

key_mode::~key_mode() {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    leave_key_mode();
    for (const int signal_number : ending_signals) {
        give_back_signal(signal_number);
    }
    for (const int signal_number : stopping_signals) {
        give_back_signal(signal_number);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
