/*
 * Changes what the program inherits across exec: descriptors 0 and 1, the terminal's modes, or a
 * resource limit. exec_in_child() calls such a setup after it has reset the signals and before
 * execv(), so whatever is set here is in force from the program's first instruction. The setups
 * report no failure of their calls.
 */
#include "child_setups.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <initializer_list>

void output_to_a_pipe_nobody_reads() {
    int ends[2];
    if (pipe(ends) == 0) {
        close(ends[0]);
        // SIGPIPE is back at its default by now, so a write here ends a program that neither
        // handles nor ignores it.
        dup2(ends[1], STDOUT_FILENO);
    }
}

void output_to_full_device() {
    dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
}

void input_of_endless_zeros() {
    dup2(open("/dev/zero", O_RDONLY), STDIN_FILENO);
}

void input_from_a_directory() {
    dup2(open("/", O_RDONLY | O_DIRECTORY), STDIN_FILENO);
}

void standard_input_and_output_nonblocking() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
        // The flags read first are kept; F_SETFL alone would clear O_APPEND, for one.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
}

void terminal_in_one_byte_a_character() {
    termios attributes{};
    if (tcgetattr(STDIN_FILENO, &attributes) == 0) {
        attributes.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
        tcsetattr(STDIN_FILENO, TCSANOW, &attributes);
    }
}

termios as_a_line_editor_has_it(termios attributes, bool utf8) {
    attributes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    // Without ICRNL, Enter arrives as '\r', not '\n'. IUTF8 is cleared first so that utf8 alone
    // decides it.
    attributes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | IUTF8);
    attributes.c_iflag |= utf8 ? IUTF8 : 0;
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    return attributes;
}

namespace {

void line_editor_mode(bool utf8) {
    termios attributes{};
    if (tcgetattr(STDIN_FILENO, &attributes) == 0) {
        attributes = as_a_line_editor_has_it(attributes, utf8);
        tcsetattr(STDIN_FILENO, TCSANOW, &attributes);
    }
}

}  // namespace

void terminal_as_a_line_editor_has_it() {
    line_editor_mode(true);
}

void terminal_as_a_line_editor_has_it_without_iutf8() {
    line_editor_mode(false);
}

void no_core_files() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}
