#include "platform_console.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Waits until the descriptor is ready for the given poll events; a descriptor that was
// left non-blocking by whoever shares it says EAGAIN instead of waiting itself.
void wait_until_ready(int fd, short events) {
    pollfd ready{fd, events, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

bool would_block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Writes all the bytes; 0, or the error number of the write that failed. A write that
// takes nothing of a non-empty buffer counts as a full device (ENOSPC), not as a retry.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        } else if (wrote == 0) {
            return ENOSPC;
        } else if (would_block(errno)) {
            wait_until_ready(fd, POLLOUT);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

int platform_console::key() {
    while (!input_ended_) {
        unsigned char byte;
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) {
            return byte;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && would_block(errno)) {
            wait_until_ready(STDIN_FILENO, POLLIN);
            continue;
        }
        input_ended_ = true;  // end of file, or an error such as a terminal that hung up
    }
    return end_of_input;
}

int platform_console::echoed_key() {
    return key_echoed_by_writing(*this);
}

void platform_console::write(std::string_view bytes) {
    if (write_error_ == 0) {
        write_error_ = write_all(STDOUT_FILENO, bytes);
        if (write_error_ != 0) {
            input_ended_ = true;  // the transcript is lost: nothing is gained by more keys
        }
    }
}

void write_to_standard_error(std::string_view bytes) {
    write_all(STDERR_FILENO, bytes);  // if that fails too, there is nowhere left to say it
}
