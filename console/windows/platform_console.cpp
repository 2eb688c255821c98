#include "platform_console.hpp"

#define WIN32_LEAN_AND_MEAN
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "console_records.hpp"
#include "write_all.hpp"

namespace {

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

// One write of a first part of the bytes to a runtime file descriptor: how many it took,
// or the negated error number. The runtime reports a pipe whose reader has gone (Windows
// says "being closed" or "not connected") as EINVAL; it is told as EPIPE, the broken pipe
// that it is.
long write_some(int fd, std::string_view bytes) {
    const int wrote = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (wrote >= 0) {
        return wrote;
    }
    const DWORD cause = GetLastError();
    if (cause == ERROR_BROKEN_PIPE || cause == ERROR_NO_DATA || cause == ERROR_PIPE_NOT_CONNECTED) {
        return -EPIPE;
    }
    return -errno;
}

int write_all_to(int fd, std::string_view bytes) {
    return write_all(bytes, [fd](std::string_view rest) { return write_some(fd, rest); });
}

bool is_console(DWORD standard_handle) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(standard_handle), &mode) != 0;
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

platform_console::platform_console()
    : from_console_(is_console(STD_INPUT_HANDLE)),
      echo_by_reader_(from_console_ && is_console(STD_OUTPUT_HANDLE)) {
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
    return echo_by_reader_ ? runtime_key(_getche, input_ended_) : key_echoed_by_writing(*this);
}

int platform_console::closing_key() {
    // The runtime's reader keeps the second code of a two-code key to itself, and it goes
    // with the process. A character in two halves, or an emoji sequence, is a key record a
    // code unit, and the reader returns one: the records of the rest of the key are dropped,
    // so that nothing of it is left for the next program. Which record the reader returned
    // is found from the records pending before it read and those left after.
    if (!from_console_ || input_ended_) {
        return echoed_key();
    }
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    static records_before_reader before;
    note_records_before_reader(input, _kbhit, before);
    const int code = echoed_key();
    if (code != end_of_input) {
        drop_rest_of_key(input, before);
    }
    return code;
}

void platform_console::write(std::string_view bytes) {
    if (write_error_ == 0) {
        write_error_ = write_all_to(standard_output, bytes);
        if (write_error_ != 0) {
            input_ended_ = true;  // the transcript is lost: nothing is gained by more keys
        }
    }
}

void write_to_standard_error(std::string_view bytes) {
    write_all_to(standard_error, bytes);  // if that fails too, there is nowhere left to say it
}
