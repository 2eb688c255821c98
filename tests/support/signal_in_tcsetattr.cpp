// Preloaded into the program under test: the N-th call of tcsetattr() that puts the
// terminal in a non-canonical mode (the program's key mode) raises SIGTERM the moment the
// attributes are set, before the call returns. That is the narrowest window there is for a
// signal while the mode changes: the terminal is in key mode, and the program has not yet
// returned from setting it. N comes from the environment, TCSETATTR_SIGNAL_AT. With
// TCSETATTR_SIGCONT_ON_RESTORE set, the first call that gives the terminal a canonical mode
// back (the program leaving key mode) raises SIGCONT the same way.
#include <dlfcn.h>
#include <signal.h>
#include <termios.h>

#include <cstdlib>

namespace {
// Read once, at load: the wrapper itself runs inside signal handlers too.
const char* const signal_setting = std::getenv("TCSETATTR_SIGNAL_AT");
const int signal_at = signal_setting != nullptr ? std::atoi(signal_setting) : 0;
const bool sigcont_on_restore = std::getenv("TCSETATTR_SIGCONT_ON_RESTORE") != nullptr;
int calls_entering_key_mode = 0;
bool restored = false;
}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int tcsetattr(int fd, int when, const struct termios* attributes) {
    using real_type = int (*)(int, int, const struct termios*);
    static const auto real = reinterpret_cast<real_type>(dlsym(RTLD_NEXT, "tcsetattr"));
    const int result = real(fd, when, attributes);
    if (result == 0 && (attributes->c_lflag & ICANON) == 0 &&
        ++calls_entering_key_mode == signal_at) {
        raise(SIGTERM);
    }
    if (result == 0 && (attributes->c_lflag & ICANON) != 0 && sigcont_on_restore && !restored) {
        restored = true;
        raise(SIGCONT);
    }
    return result;
}
