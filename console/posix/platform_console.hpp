#ifndef TOVRIN_PLATFORM_CONSOLE_HPP
#define TOVRIN_PLATFORM_CONSOLE_HPP

#include <string_view>

#include "console_io.hpp"
#include "key_mode.hpp"

// The console of a POSIX system. Keys come from standard input, one byte per read() so that
// nothing past the last key used is taken from input that another program reads next (a
// paste as the closing key is read a few bytes a read, none of them past its end); a
// terminal there is in key mode for the console's lifetime. The transcript goes to standard
// output unbuffered, so each piece is out before the next key is awaited, and the echo of
// an echoed key is written there too, so a redirected transcript is complete. End of file
// and read errors end the input for good.
class platform_console final {
public:
    int key();
    int echoed_key();
    // At a terminal, reads the rest of a key of several bytes too (key_extent.hpp), and any
    // key that telling its end read into (whole_keys.hpp), waiting for each further byte as
    // long as the key may or must go on; the echo is of the first byte alone.
    int closing_key();
    void write(std::string_view bytes);

    // The error number of the write that failed, or 0. After a failed write the console
    // writes nothing more and reads no further key.
    int write_error() const { return write_error_; }

private:
    key_mode key_mode_;
    bool input_ended_ = false;
    int write_error_ = 0;
};

// Writes the bytes to standard error in one piece, for the failures that end the program.
void write_to_standard_error(std::string_view bytes);

#endif
