// Preloaded into the program under test: write() to standard output takes at most
// SHORT_WRITE_LIMIT bytes and reports no error, as a device that accepts no more bytes (a
// limit of 0) or a pipe that takes a little at a time may do. Everything else is written as
// usual.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

// (The C library's declaration names its parameters with reserved names, not to be copied.)
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    if (fd == STDOUT_FILENO) {
        size = std::min<size_t>(size, SHORT_WRITE_LIMIT);
        if (size == 0) {
            return 0;
        }
    }
    return syscall(SYS_write, fd, bytes, size);
}
