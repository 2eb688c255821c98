#include "platform_console.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "key_extent.hpp"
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

// How long the closing key waits for each further byte of its key: a terminal sends the
// bytes of one key together, so this is far longer than they take to arrive, and far
// shorter than the gap between two keys typed by hand.
constexpr int rest_of_key_wait_ms = 50;

// Reads the rest of the key whose first byte was read, so that no part of it is left in
// the terminal's queue; only bytes that arrive within the wait are taken. Telling where a
// key ends may take reading past it (key_extent.hpp): those bytes are gone with the key.
void take_rest_of_key(unsigned char first, key_encoding encoding) {
    key_extent key(first, encoding);
    while (key.wants_more()) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        const int ready_count = poll(&ready, 1, rest_of_key_wait_ms);
        if (ready_count < 0 && errno == EINTR) {
            continue;
        }
        unsigned char byte;
        if (ready_count <= 0 || read(STDIN_FILENO, &byte, 1) != 1) {
            return;
        }
        key.add(byte);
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
        take_rest_of_key(static_cast<unsigned char>(code),
                         key_mode_.utf8_input() ? key_encoding::utf8 : key_encoding::one_byte);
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
