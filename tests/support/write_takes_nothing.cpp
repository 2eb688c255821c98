// Preloaded into the program under test: write() to standard output takes nothing and
// reports no error, as a device that accepts no more bytes may do. Everything else is
// written as usual.
#include <sys/syscall.h>
#include <unistd.h>

// (The C library's declaration names its parameters with reserved names, not to be copied.)
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    if (fd == STDOUT_FILENO) {
        return 0;
    }
    return syscall(SYS_write, fd, bytes, size);
}
