#include "key_mode.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int terminal = STDIN_FILENO;

// Whether a signal that can be caught ends the process by default: all do but the
// job-control ones, which stop or continue it, and those ignored by default. The real-time
// signals are among those that end it. (SIGKILL and SIGSTOP cannot be caught.)
bool ends_the_process(int signal_number) {
    switch (signal_number) {
        case SIGKILL:
        case SIGSTOP:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
        case SIGCONT:
        case SIGCHLD:
        case SIGURG:
#ifdef SIGWINCH
        case SIGWINCH:
#endif
            return false;
        default:
            return true;
    }
}

bool stops_the_process(int signal_number) {
    return signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU;
}

// State shared with the signal handlers. It is written only while every handled signal is
// blocked: in the constructor and the destructor, which block them around their work, and
// inside a handler, whose mask blocks them all.
struct termios user_attributes;
volatile sig_atomic_t key_mode_on = 0;
volatile sig_atomic_t user_input_is_utf8 = 1;  // the user's IUTF8, once it has been read
struct sigaction previous_actions[NSIG];
bool handled[NSIG];
sigset_t handled_signals;
bool guarding = false;  // whether the constructor took the signals (input is a terminal)

// A terminal without job control (not the controlling terminal) counts as foreground.
bool in_foreground() {
    const pid_t foreground = tcgetpgrp(terminal);
    return foreground == -1 || foreground == getpgrp();
}

// Whether the terminal has these attributes already; async-signal-safe.
bool already_set(const struct termios& wanted) {
    struct termios now;
    return tcgetattr(terminal, &now) == 0 && now.c_iflag == wanted.c_iflag &&
           now.c_oflag == wanted.c_oflag && now.c_cflag == wanted.c_cflag &&
           now.c_lflag == wanted.c_lflag && now.c_cc[VMIN] == wanted.c_cc[VMIN] &&
           now.c_cc[VTIME] == wanted.c_cc[VTIME];
}

// Puts the terminal in key mode, saving the user's attributes first unless the mode is
// already on; then it only sets the mode again, as after a stop from outside, when the shell
// has put its own mode back. Async-signal-safe.
void enter_key_mode() {
    if (key_mode_on == 0) {
        if (tcgetattr(terminal, &user_attributes) != 0) {
            return;
        }
#ifdef IUTF8
        user_input_is_utf8 = (user_attributes.c_iflag & IUTF8) != 0 ? 1 : 0;
#endif
    }
    struct termios attributes = user_attributes;
    // Input bytes as typed: Enter stays CR, a line feed stays LF, Ctrl-S and Ctrl-Q are
    // keys rather than flow control, and the eighth bit is kept.
    attributes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | PARMRK);
    // No line editing and no echo by the terminal (the dialogue echoes), and no Ctrl-V or
    // Ctrl-O of its own; ISIG stays, so Ctrl-C, Ctrl-\ and Ctrl-Z keep their meaning.
    attributes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    // A line feed written starts a new line at the left edge, even on a terminal that a
    // crashed full-screen program left without output processing.
    attributes.c_oflag |= OPOST | ONLCR;
    // Each read returns as soon as one byte is there, and waits for it however long.
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    if (key_mode_on != 0 && already_set(attributes)) {
        return;  // a continue that found the mode in place, as most do
    }
    // TCSANOW: TCSAFLUSH would throw away keys that were typed ahead or pasted.
    if (tcsetattr(terminal, TCSANOW, &attributes) == 0) {
        key_mode_on = 1;
    }
}

// Gives the terminal back the attributes it had; async-signal-safe.
void leave_key_mode() {
    if (key_mode_on != 0) {
        tcsetattr(terminal, TCSANOW, &user_attributes);
        key_mode_on = 0;
    }
}

// Handlers run with every handled signal blocked, so that none interrupts another.
void set_action(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled_signals;
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

void set_blocked(int signal_number, int how) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal_number);
    sigprocmask(how, &one, nullptr);
}

// Lets the signal take its default effect now, from inside its own handler; returns if that
// effect was a stop, once the process is continued, or if the kernel discarded the signal.
void raise_with_default_action(int signal_number) {
    set_action(signal_number, SIG_DFL);
    raise(signal_number);  // pending until it is unblocked
    set_blocked(signal_number, SIG_UNBLOCK);
    set_blocked(signal_number, SIG_BLOCK);
}

extern "C" void on_ending_signal(int signal_number) {
    // Ended in the background (kill %1 of a stopped job), the terminal is the shell's, in
    // whatever mode the shell has put there since: it is not this job's to change.
    if (in_foreground()) {
        leave_key_mode();
    }
    raise_with_default_action(signal_number);
    // Still here: as the first process of a PID namespace, the kernel discards a signal
    // whose action is the default. End as that signal would have.
    _exit(128 + signal_number);
}

extern "C" void on_stopping_signal(int signal_number) {
    const int saved_errno = errno;
    // A job in the background must not touch the terminal the shell is using.
    if (in_foreground()) {
        leave_key_mode();
    }
    raise_with_default_action(signal_number);
    set_action(signal_number, on_stopping_signal);
    // Continued (or never stopped, as the first process of a PID namespace): the key mode
    // returns if this job is in the foreground; if it is not, its next read stops it again.
    if (in_foreground()) {
        enter_key_mode();
    }
    errno = saved_errno;
}

// SIGCONT follows every stop, SIGSTOP from outside included, after which the shell has put
// the terminal in its own mode: the key mode comes back if this job is in the foreground.
extern "C" void on_continue(int) {
    const int saved_errno = errno;
    if (in_foreground()) {
        enter_key_mode();
    }
    errno = saved_errno;
}

// Installs the handler unless the signal was inherited as ignored, which stays ignored.
// Signals that cannot be caught here (those the C library keeps for itself) are skipped.
void take_signal(int signal_number, void (*handler)(int)) {
    struct sigaction& previous = previous_actions[signal_number];
    if (sigaction(signal_number, nullptr, &previous) != 0) {
        return;
    }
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

// Each catchable signal that this guard acts on, with its handler.
template <class Visit>
void for_each_guarded_signal(Visit visit) {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number == SIGCONT) {
            visit(signal_number, on_continue);
        } else if (stops_the_process(signal_number)) {
            visit(signal_number, on_stopping_signal);
        } else if (ends_the_process(signal_number)) {
            visit(signal_number, on_ending_signal);
        }
    }
}

// Blocks every guarded signal for its lifetime, then gives back the mask there was.
class signals_held {
public:
    signals_held() { sigprocmask(SIG_BLOCK, &handled_signals, &before_); }
    ~signals_held() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;

private:
    sigset_t before_;
};

}  // namespace

key_mode::key_mode() {
    if (isatty(terminal) == 0) {
        return;
    }
    sigemptyset(&handled_signals);
    for_each_guarded_signal(
        [](int signal_number, void (*)(int)) { sigaddset(&handled_signals, signal_number); });
    const signals_held held;
    guarding = true;
    for_each_guarded_signal(take_signal);
    // Started in the background, the program waits for the foreground before it touches
    // the terminal: its first read stops it, and the key mode comes with the continue.
    if (in_foreground()) {
        enter_key_mode();
    }
}

bool key_mode::at_a_terminal() const {
    return guarding;
}

bool key_mode::utf8_input() const {
    return user_input_is_utf8 != 0;
}

key_mode::~key_mode() {
    if (!guarding) {
        return;
    }
    const signals_held held;
    guarding = false;
    leave_key_mode();
    for_each_guarded_signal(
        [](int signal_number, void (*)(int)) { give_back_signal(signal_number); });
}
