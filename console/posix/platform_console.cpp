#include "platform_console.hpp"

#include <unistd.h>

#include <cerrno>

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
        input_ended_ = true;  // end of file, or an error such as a terminal that hung up
    }
    return end_of_input;
}

int platform_console::echoed_key() {
    return key_echoed_by_writing(*this);
}

void platform_console::write(std::string_view bytes) {
    while (write_error_ == 0 && !bytes.empty()) {
        const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (wrote >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        } else if (errno != EINTR) {
            write_error_ = errno;
            input_ended_ = true;  // the transcript is lost: nothing is gained by more keys
        }
    }
}

void write_to_standard_error(std::string_view bytes) {
    if (::write(STDERR_FILENO, bytes.data(), bytes.size()) < 0) {
        // Nowhere left to say it.
    }
}
