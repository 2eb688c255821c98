#include "platform_console.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "key_extent.hpp"
#include "key_waits.hpp"
#include "whole_keys.hpp"
#include "write_all.hpp"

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

// One write of a first part of the bytes to fd: how many it took, or the negated error
// number. Interrupted writes are retried, and a descriptor left non-blocking is waited on.
long write_some(int fd, std::string_view bytes) {
    for (;;) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote >= 0) {
            return wrote;
        }
        if (would_block(errno)) {
            wait_until_ready(fd, POLLOUT);
        } else if (errno != EINTR) {
            return -errno;
        }
    }
}

int write_all_to(int fd, std::string_view bytes) {
    return write_all(bytes, [fd](std::string_view rest) { return write_some(fd, rest); });
}

// Waits for the terminal's next bytes as long as a key that goes on so is waited for, and
// reads as many as have come, up to `wanted`, in one read: the number read, or 0 if none
// came in that time or the terminal could not be read.
std::size_t next_bytes_within(key_goes_on how, unsigned char* into, std::size_t wanted) {
    for (;;) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        const int ready_count = poll(&ready, 1, wait_ms(how));
        if (ready_count < 0 && errno == EINTR) {
            continue;
        }
        if (ready_count <= 0) {
            return 0;
        }
        const ssize_t got = read(STDIN_FILENO, into, wanted);
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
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

int platform_console::closing_key() {
    const int code = echoed_key();
    // At a terminal one key may send several bytes (an arrow, a function key, a letter
    // beyond ASCII): the rest of them would reach the shell as typed text. From a pipe or
    // a file each byte is a key, and what follows is left for the next reader.
    if (code != end_of_input && key_mode_.at_a_terminal()) {
        take_whole_keys(static_cast<unsigned char>(code),
                        key_mode_.utf8_input() ? key_encoding::utf8 : key_encoding::undeclared,
                        next_bytes_within);
    }
    return code;
}

void platform_console::write(std::string_view bytes) {
    if (write_error_ == 0) {
        write_error_ = write_all_to(STDOUT_FILENO, bytes);
        if (write_error_ != 0) {
            input_ended_ = true;  // the transcript is lost: nothing is gained by more keys
        }
    }
}

void write_to_standard_error(std::string_view bytes) {
    write_all_to(STDERR_FILENO, bytes);  // if that fails too, there is nowhere left to say it
}
