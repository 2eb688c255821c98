#include "platform_console.hpp"

#define WIN32_LEAN_AND_MEAN
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

bool console_on_standard_input() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// Writes all the bytes to a runtime file descriptor; false on an error, with errno set.
// The runtime reports a pipe whose reader has gone (Windows says "being closed" or "not
// connected") as EINVAL; it is told as EPIPE, the broken pipe that it is.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const int wrote = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
        if (wrote < 0) {
            const DWORD cause = GetLastError();
            if (cause == ERROR_BROKEN_PIPE || cause == ERROR_NO_DATA ||
                cause == ERROR_PIPE_NOT_CONNECTED) {
                errno = EPIPE;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// A key from one of the runtime's console readers; its EOF ends the input for good.
int runtime_key(int (*reader)(), bool& input_ended) {
    if (input_ended) {
        return end_of_input;
    }
    const int code = reader();
    input_ended = code == EOF;
    return input_ended ? end_of_input : code;
}

}  // namespace

platform_console::platform_console() : from_console_(console_on_standard_input()) {
    if (!from_console_) {
        // Keys as the bytes they are: no CR LF folding, no end of input at Ctrl-Z.
        _setmode(standard_input, _O_BINARY);
    }
}

int platform_console::key() {
    if (from_console_) {
        return runtime_key(_getch, input_ended_);
    }
    if (input_ended_) {
        return end_of_input;
    }
    unsigned char byte;
    if (_read(standard_input, &byte, 1) == 1) {
        return byte;
    }
    input_ended_ = true;  // end of file, or an error
    return end_of_input;
}

int platform_console::echoed_key() {
    return from_console_ ? runtime_key(_getche, input_ended_) : key_echoed_by_writing(*this);
}

void platform_console::write(std::string_view bytes) {
    if (write_error_ == 0 && !write_all(standard_output, bytes)) {
        write_error_ = errno;
        input_ended_ = true;  // the transcript is lost: nothing is gained by more keys
    }
}

void write_to_standard_error(std::string_view bytes) {
    write_all(standard_error, bytes);
}
