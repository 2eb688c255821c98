// Preloaded into the program under test: its first read() of standard input says EAGAIN, as
// a terminal left non-blocking does, and a SIGCONT arrives after errno is set and before the
// call returns, so that the program checks errno after the signal's handler has run.
// The C library's fortified read() is an inline definition that would clash with this one.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {
bool signalled = false;
}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    using real_type = ssize_t (*)(int, void*, size_t);
    static const auto real = reinterpret_cast<real_type>(dlsym(RTLD_NEXT, "read"));
    if (fd == STDIN_FILENO && !signalled) {
        signalled = true;
        errno = EAGAIN;
        raise(SIGCONT);
        return -1;
    }
    return real(fd, buffer, count);
}
