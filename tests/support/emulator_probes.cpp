#include "support/emulator_probes.hpp"

#include <signal.h>

namespace {

volatile sig_atomic_t delivered = 0;
volatile sig_atomic_t in_outer_handler = 0;
volatile sig_atomic_t masked_signal_came_early = 0;

void note_delivery(int) {
    delivered = 1;
}

// Raises the signal that its own mask holds back; that signal's handler notes whether it
// ran before this one returned.
void outer_handler(int) {
    in_outer_handler = 1;
    raise(SIGUSR2);
    in_outer_handler = 0;
}

void inner_handler(int) {
    if (in_outer_handler != 0) {
        masked_signal_came_early = 1;
    }
}

// Installs a handler for the duration of a probe, with the signal unblocked in this thread.
class probe_handler {
public:
    probe_handler(int signal_number, void (*handler)(int), const sigset_t& mask)
        : signal_number_(signal_number) {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_mask = mask;
        installed_ = sigaction(signal_number, &action, &previous_) == 0;
        sigset_t just_this{};
        sigemptyset(&just_this);
        sigaddset(&just_this, signal_number);
        pthread_sigmask(SIG_UNBLOCK, &just_this, &previous_mask_);
    }
    ~probe_handler() {
        pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
        if (installed_) {
            sigaction(signal_number_, &previous_, nullptr);
        }
    }
    probe_handler(const probe_handler&) = delete;
    probe_handler& operator=(const probe_handler&) = delete;
    bool installed() const { return installed_; }

private:
    int signal_number_;
    bool installed_ = false;
    struct sigaction previous_ {};
    sigset_t previous_mask_{};
};

}  // namespace

bool emulator_delivers(int signal_number) {
    sigset_t nothing{};
    sigemptyset(&nothing);
    const probe_handler handler(signal_number, note_delivery, nothing);
    delivered = 0;
    return handler.installed() && raise(signal_number) == 0 && delivered == 1;
}

std::string undeliverable_reason(int signal_number) {
    const std::string which = "qemu-user cannot deliver signal " + std::to_string(signal_number);
    if (signal_number > 64) {
        return which + ": it runs the target's signals on the host's, and the host has 64";
    }
    return which + ": it keeps the host's last real-time signals for itself";
}

bool emulator_honours_handler_masks() {
    // Zeroed whole: sigemptyset() clears only the words the kernel reads, and an emulator
    // that reads the mask from the wrong place would read the rest, whatever it held.
    sigset_t holds_usr2{};
    sigemptyset(&holds_usr2);
    sigaddset(&holds_usr2, SIGUSR2);
    sigset_t nothing{};
    sigemptyset(&nothing);
    const probe_handler inner(SIGUSR2, inner_handler, nothing);
    const probe_handler outer(SIGUSR1, outer_handler, holds_usr2);
    masked_signal_came_early = 0;
    raise(SIGUSR1);
    return masked_signal_came_early == 0;
}
