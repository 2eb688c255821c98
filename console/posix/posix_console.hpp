#ifndef TOVRIN_POSIX_CONSOLE_HPP
#define TOVRIN_POSIX_CONSOLE_HPP

#include <stdexcept>

#include "../console_io.hpp"

// Thrown when the transcript cannot be written; what() names the cause.
class output_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Keys from standard input, one byte per read() so that nothing past the last key used is
// taken from input that another program reads next; the transcript to standard output,
// unbuffered, so each piece is out before the next key is awaited. The echo of an echoed
// key is written to standard output too, so a redirected transcript is complete. End of
// file and read errors end the input for good.
class posix_console final : public console_io {
public:
    int key() override;
    int echoed_key() override;
    void write(std::string_view bytes) override;  // throws output_error

private:
    bool input_ended_ = false;
};

#endif
