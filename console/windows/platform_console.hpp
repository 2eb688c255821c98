#ifndef TOVRIN_PLATFORM_CONSOLE_HPP
#define TOVRIN_PLATFORM_CONSOLE_HPP

#include <string_view>

#include "console_io.hpp"

// The console of a Windows system. With a console on standard input, keys come from the
// runtime's console reader (_getch, and _getche, which echoes to the console itself, when
// standard output is that console too). The runtime's reader ignores a redirected standard
// input, so without a console the keys are read from standard input one byte per read,
// unaltered, exactly as on POSIX systems. Wherever the reader does not echo to standard
// output, echoed keys are echoed through standard output, so that a transcript redirected
// to a file is whole. The transcript goes to standard output unbuffered in text mode, so
// each line feed reaches the console or a file as CR LF.
class platform_console final {
public:
    platform_console();
    int key();
    int echoed_key();
    int closing_key();
    void write(std::string_view bytes);

    // The error number of the write that failed, or 0. After a failed write the console
    // writes nothing more and reads no further key.
    int write_error() const { return write_error_; }

private:
    bool from_console_;
    bool echo_by_reader_;  // keys from the console, and the transcript to it as well
    bool input_ended_ = false;
    int write_error_ = 0;
};

// Writes the bytes to standard error in one piece, for the failures that end the program.
void write_to_standard_error(std::string_view bytes);

#endif
