// Child setups: what a test arranges in the child just before the program is started.
#ifndef TESTS_CHILD_SETUPS_HPP
#define TESTS_CHILD_SETUPS_HPP

#include <termios.h>

// Standard output to a pipe whose reading end is already closed, as when the reader of a
// pipeline has gone.
void output_to_a_pipe_nobody_reads();
// Standard output to /dev/full, where every write fails.
void output_to_full_device();
// Standard input from /dev/zero, an endless operand (code 0 never ends one).
void input_of_endless_zeros();
// Standard input a directory, whose every read fails (EISDIR).
void input_from_a_directory();
// Standard input and output non-blocking, as another program that shares the descriptions
// may leave them.
void standard_input_and_output_nonblocking();
// A terminal on standard input that sends one byte a character, as one in Latin-1 does
// (`stty -iutf8`).
void terminal_in_one_byte_a_character();
// A terminal on standard input in the mode a shell's line editor keeps it in while it waits
// for a command: no line editing, no echo and no signal keys, so that keys typed ahead that
// arrive after the program has ended are kept as they came. In UTF-8 (IUTF8), or not.
// The attributes that a line editor's mode makes of these (the mode of the two setups).
termios as_a_line_editor_has_it(termios attributes, bool utf8);
void terminal_as_a_line_editor_has_it();
void terminal_as_a_line_editor_has_it_without_iutf8();
// No core files from a program that a test ends by a signal.
void no_core_files();

#endif
