// Where one key ends in the bytes that a terminal sends for it.
#ifndef TOVRIN_KEY_EXTENT_HPP
#define TOVRIN_KEY_EXTENT_HPP

#include <cstddef>

// What the terminal says of the characters it sends: that they are UTF-8 (IUTF8 set), or
// nothing (IUTF8 off), when they may be UTF-8 still, or one byte a character (Latin-1).
enum class key_encoding { utf8, undeclared };

// How a key may go on after the bytes taken so far, which tells a reader how long to wait
// for its next byte:
//   ended   the key has ended;
//   may     it is a whole key already, but a byte that follows at once may still be its own
//           (ESC alone, an emoji that a skin tone may follow, a character that may be UTF-8
//           on a terminal that does not say it sends UTF-8);
//   must    it is not whole yet, and its next byte is on its way (after ESC [ or ESC O,
//           inside an escape sequence, a mouse report or a UTF-8 character, after a joiner);
//   string  a paste or a control string under way, whose end marker is coming;
//   held    a mouse button's press has been reported, and its release report is to come
//           once the button is let go.
enum class key_goes_on { ended, may, must, string, held };

// Fed the bytes that a terminal sent, from a key's first byte on, says whether the key goes
// on and how many of the bytes are the key's. A key is one of:
//   - one ASCII byte, or one byte that UTF-8 never begins a character with (0x80-0xC1,
//     0xF5-0xFF);
//   - a UTF-8 character, of as many bytes as its lead byte says, up to the first byte that
//     is no continuation byte;
//   - an emoji and what Unicode joins to it (emoji modifiers, variation selectors, tags and
//     other extend characters, a zero-width joiner and the emoji after it), or a flag of two
//     regional indicators (joining_class.hpp), up to longest_emoji_sequence characters;
//   - an escape sequence: ESC [ with parameter bytes 0x30-0x3F and intermediate bytes
//     0x20-0x2F up to a final byte 0x40-0x7E (arrows, Delete, function keys, a terminal's
//     replies such as ESC [ ? 2004 ; 2 $ y), or up to '$' after digits alone (rxvt's
//     shifted keys, ESC [ 2 3 $); ESC [ [ and one byte (the Linux console's F1 to F5);
//     ESC O with parameter bytes 0x30-0x3F up to a final byte, or ESC O and one other byte
//     (F1 to F4, arrows in application mode, and the same with modifiers: ESC O 1 ; 5 P);
//   - a mouse report: ESC [ M and three values (the X10 and normal kinds), each a byte of
//     any value or, where its lead byte says so, a UTF-8 character (the UTF-8 kind), or an
//     SGR (ESC [ < b ; x ; y M or m) or urxvt (ESC [ b ; x ; y M) report. A button's press
//     goes on through the reports after it (motion while it is held, other buttons) up to
//     a release report (of that button, where the report says which), to a cap of
//     longest_click bytes; a release, a motion or a wheel report alone is whole;
//   - a key typed with Alt: ESC and a UTF-8 character (an emoji with what joins it), ESC
//     and one other byte, or ESC and a whole escape sequence or control string
//     (ESC ESC [ A, ESC ESC ] 11 ; rgb:0/0/0 BEL);
//   - a bracketed paste: ESC [ 200 ~, the pasted text, and ESC [ 201 ~;
//   - a control string, a terminal's reply to some program's query: ESC ] (OSC) up to BEL
//     or ST (ESC \), or ESC P, ESC _, ESC ^ or ESC X (DCS, APC, PM, SOS) up to ST, or up to
//     a CAN or SUB that cancels it. Until its first byte after the introducer, it may as
//     well be Alt with ], P, _, ^ or X.
// On a terminal that does not say that it sends UTF-8, the same bytes make the same keys.
// Where a key ends can take reading past it: a byte that cannot go on with it (a letter
// after a UTF-8 lead byte, a control byte inside an escape sequence, a byte after ESC ESC
// that begins no sequence, ESC and a byte other than \ inside a control string), the
// character after an emoji, which joins it or not, or the bytes after a button's press up
// to where they show that they are no mouse report. Those bytes are not the key's: they
// begin the next one. A key grown past any real one (a paste past any real paste) ends
// there, never inside a character.
class key_extent {
public:
    key_extent(unsigned char first, key_encoding encoding);

    // Whether the key may have more bytes to come, and how.
    key_goes_on goes_on() const;
    bool wants_more() const { return state_ != state::ground; }
    // Takes the next byte the terminal sent.
    void add(unsigned char byte);
    // How many next bytes the key can be given at once, whatever they are, so that a reader
    // may read them in one go: in a paste, as many as its end marker needs at the fewest
    // (none of them can be past the paste), up to its cap; elsewhere one, since any byte
    // may end the key (a control string's BEL, a byte that begins the next key); none once
    // the key has ended.
    std::size_t bytes_wanted() const;
    // How many of the bytes taken so far are the key's, and how many were taken.
    std::size_t length() const { return length_; }
    std::size_t taken() const { return taken_; }

    // The most characters an emoji sequence is taken with: one to begin it and the 30 after
    // it that Unicode's stream-safe text format allows a character to carry. A family of
    // ten with skin tones is 29.
    static constexpr std::size_t longest_emoji_sequence = 31;
    // The most bytes an escape sequence is taken with, a control string, a paste with its
    // two markers, and a click with the reports after its press. Any paste a user makes is
    // one key, and a second of silence ends one whose end marker never comes; the paste's
    // cap bounds how long a flood that never pauses is read (at a pseudo-terminal's pace,
    // under a minute).
    static constexpr std::size_t longest_sequence = 64;
    static constexpr std::size_t longest_control_string = 4096;
    static constexpr std::size_t longest_paste = std::size_t{64} << 20;
    static constexpr std::size_t longest_click = 4096;
    // The most bytes_wanted() says: a paste's end marker, ESC [ 201 ~.
    static constexpr std::size_t most_bytes_wanted = 6;
    // The most bytes that telling where a key ends reads past it: after a button's press, a
    // sequence read up to its final byte (or its cap) to tell whether it is a mouse report.
    // (A character cut short after an emoji, with the byte that cuts it, is 4.)
    static constexpr std::size_t longest_read_past = longest_sequence;

private:
    // Where the grammar follows the DEC/ECMA-48 parser's state machine, its states bear the
    // names of that machine's diagram; the rest are rules of keyboard input, each with its
    // reason.
    enum class state {
        // The key has ended: the next byte begins another.
        ground,
        // The parser's own states. ESC:
        escape,
        // ESC [; then its parameter bytes 0x30-0x3B (after a private marker 0x3C-0x3F, if it
        // begins with one); then its intermediate bytes 0x20-0x2F:
        csi_entry,
        csi_param,
        csi_intermediate,
        // A sequence out of order (a parameter byte after an intermediate, a private marker
        // after a parameter), which its final byte ends all the same:
        csi_ignore,
        // ESC ] and its text:
        osc_string,
        // ESC P and its text. The diagram's dcs_entry, dcs_param, dcs_intermediate and
        // dcs_ignore end as this does, only at ST (or CAN or SUB): one state stands for all.
        dcs_passthrough,
        // ESC X, ESC ^ or ESC _ and its text:
        sos_pm_apc_string,
        // ESC inside a control string: ST if \ follows; if anything else follows, the string
        // has ended, and a key begins at the ESC.
        string_escape,

        // Rules of keyboard input, which the parser has not.
        // ESC ESC: Alt's ESC before a key that begins with one, where the parser would drop
        // the first ESC.
        alt_escape,
        // ESC O: SS3 and one byte (F1 to F4, arrows in application mode); then parameter
        // bytes, as xterm sends F1 to F4 with modifiers (ESC O 1 ; 5 P), where the parser
        // would end the sequence at the O.
        single_shift,
        single_shift_param,
        // ESC [ [: the Linux console's F1 to F5, one byte more.
        linux_console_key,
        // ESC [ M and its values so far: the X10 and normal reports hold raw bytes, which no
        // sequence of the parser can.
        mouse_report_values,
        // A button's press reported: the reports after it are the same key up to its
        // release; what is no report is the next key's.
        mouse_button_held,
        // ESC [ 200 ~ and the text pasted so far, which holds any byte up to the end marker.
        paste,
        // The continuation bytes of a UTF-8 character.
        character,
        // An emoji sequence, which the next character may join.
        after_emoji,
    };
    // What a UTF-8 character is to the key: its start (after ESC too, for a key typed with
    // Alt), or the character after an emoji, the key's only if it joins the emoji.
    enum class character_role { first, after_emoji };

    void keep_taken();
    void begin_character(unsigned char lead, std::size_t continuations, character_role role);
    void add_continuation(unsigned char byte);
    void character_complete();
    void add_after_escape(unsigned char byte);
    void add_after_held_escape(unsigned char byte);
    void add_while_held(unsigned char byte);
    void begin_sequence();
    void add_to_csi_entry(unsigned char byte);
    void add_to_csi(unsigned char byte);
    void add_parameter(unsigned char byte);
    void csi_dispatch(unsigned char final_byte);
    void add_to_mouse_report(unsigned char byte);
    void report_value_complete(char32_t value, std::size_t report_end);
    void mouse_report_complete(long code, bool release_final, bool sgr, std::size_t report_end);
    void add_to_single_shift(unsigned char byte);
    void add_to_paste(unsigned char byte);
    void add_to_control_string(unsigned char byte);
    std::size_t longest_text() const;
    bool past_the_longest_text(unsigned char byte) const;
    void follow_characters_of_text(unsigned char byte);
    void end_if_grown_past_any_real_key();

    key_encoding encoding_;
    state state_ = state::ground;
    std::size_t taken_ = 1;
    std::size_t length_ = 1;

    character_role role_ = character_role::first;
    std::size_t continuations_left_ = 0;
    char32_t code_point_ = 0;

    // The emoji sequence: how many characters it has; whether it ends with an emoji and the
    // extend characters after it, or with a joiner after those (so an emoji joins next);
    // and how many regional indicators it ends with.
    std::size_t characters_ = 0;
    bool pictographic_last_ = false;
    bool joiner_last_ = false;
    std::size_t regional_indicators_ = 0;

    // The escape sequence under way: where it began (its ESC, or the key's start), its
    // private marker (or 0), how many ';' it has, its first three parameters (each held to
    // a few digits), whether it has a digit and whether it has other parameter bytes;
    // which tell a paste's start marker, a mouse report, and rxvt's '$'.
    std::size_t sequence_start_ = 0;
    unsigned char private_marker_ = 0;
    std::size_t separators_ = 0;
    long parameters_[3] = {};
    bool digit_seen_ = false;
    bool colon_seen_ = false;
    // How much of the paste's end marker has been seen.
    std::size_t end_marker_seen_ = 0;
    // The mouse report's values still to come, how many bytes its values have had, the
    // continuation bytes that the value under way still owes, its lead byte and its bits so
    // far, and its first value (the button's).
    std::size_t report_values_left_ = 0;
    std::size_t report_bytes_ = 0;
    std::size_t value_continuations_left_ = 0;
    unsigned char value_lead_ = 0;
    char32_t value_ = 0;
    long report_code_ = 0;
    // A click: whether a button's press has been reported and its release is awaited, and
    // which button it is (the bits of a report's code that name it).
    bool button_held_ = false;
    long held_button_ = 0;
    // Whether a control string has had no byte after its introducer yet, and how many
    // continuation bytes the text of a paste or a control string still owes its last
    // character, so that a cap never cuts one.
    bool string_entry_ = false;
    std::size_t text_continuations_left_ = 0;
};

#endif
