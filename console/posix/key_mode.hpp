// The terminal's key mode for the length of one run.
#ifndef TOVRIN_KEY_MODE_HPP
#define TOVRIN_KEY_MODE_HPP

// While it lives, a terminal on standard input delivers every key at once and as typed:
// no line editing, no echo by the terminal, no CR-to-LF translation, no XON/XOFF and no
// literal-next; output processing is on (turned on if it was off), so a line feed starts a
// new line at the left edge, and the interrupt keys keep their meaning. The terminal gets
// back exactly the attributes it had on every way out: destruction, any signal that ends
// the process (which then ends by that same signal, or, where the kernel discards it as it
// does for the first process of a PID namespace, exits with 128 plus its number), and a
// job-control stop, Ctrl-Z or a SIGSTOP from outside, after which the key mode comes back
// when the program is continued in the foreground. A job in the background never touches
// the terminal, which is the shell's then: not at its start, not when continued there, and
// not when a signal ends it there. Standard input that is not a terminal is left alone.
// Only one key_mode may exist at a time.
class key_mode {
public:
    key_mode();
    ~key_mode();
    key_mode(const key_mode&) = delete;
    key_mode& operator=(const key_mode&) = delete;

    // Whether standard input is a terminal (and so in this mode whenever it can be).
    bool at_a_terminal() const;
    // Whether the terminal says that its input is UTF-8 (IUTF8, as `stty iutf8` and UTF-8
    // terminal emulators set it), as it said when the key mode was last entered; true where
    // the platform has no such flag, or before the mode has been entered.
    bool utf8_input() const;
};

#endif
