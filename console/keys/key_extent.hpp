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
//   string  a paste or a control string under way, whose end marker is coming.
enum class key_goes_on { ended, may, must, string };

// Fed the bytes that a terminal sent, from a key's first byte on, says whether the key goes
// on and how many of the bytes are the key's. A key is one of:
//   - one ASCII byte, or one byte that UTF-8 never begins a character with (0x80-0xC1,
//     0xF5-0xFF);
//   - a UTF-8 character, of as many bytes as its lead byte says, up to the first byte that
//     is no continuation byte;
//   - an emoji and what Unicode joins to it (emoji modifiers, variation selectors, tags and
//     other extend characters, a zero-width joiner and the emoji after it), or a flag of two
//     regional indicators (joining_class.hpp), up to longest_emoji_sequence characters;
//   - an escape sequence: ESC [ with parameter and intermediate bytes up to a final byte
//     0x40-0x7E or '$' (arrows, Delete, function keys, rxvt's shifted keys), ESC [ [ and
//     one byte (the Linux console's F1 to F5), ESC O with parameter bytes 0x30-0x3F up to a
//     final byte, or ESC O and one other byte (F1 to F4, arrows in application mode, and
//     the same with modifiers: ESC O 1 ; 5 P);
//   - a mouse report of the X10 and normal kinds: ESC [ M and three bytes of any value;
//   - a key typed with Alt: ESC and a UTF-8 character (an emoji with what joins it), ESC
//     and one other byte, or ESC and a whole escape sequence (ESC ESC [ A);
//   - a bracketed paste: ESC [ 200 ~, the pasted text, and ESC [ 201 ~;
//   - a control string, a terminal's reply to some program's query: ESC ] (OSC) up to BEL
//     or ST (ESC \), or ESC P, ESC _, ESC ^ or ESC X (DCS, APC, PM, SOS) up to ST. Until
//     its first byte after the introducer, it may as well be Alt with ], P, _, ^ or X.
// On a terminal that does not say that it sends UTF-8, the same bytes make the same keys.
// Where a key ends can take reading past it: a byte that cannot go on with it (a letter
// after a UTF-8 lead byte, a control byte inside an escape sequence, a byte after ESC ESC
// that begins no sequence, ESC and a byte other than \ inside a control string), or the
// character after an emoji, which joins it or not. Those bytes are not the key's: they
// begin the next one. A key grown past any real one (a paste past any real paste) ends
// there, never inside a character.
class key_extent {
public:
    key_extent(unsigned char first, key_encoding encoding);

    // Whether the key may have more bytes to come, and how.
    key_goes_on goes_on() const;
    bool wants_more() const { return state_ != state::ended; }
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
    // The most bytes an escape sequence is taken with, a control string, and a paste with
    // its two markers. Any paste a user makes is one key, and a second of silence ends one
    // whose end marker never comes; the paste's cap bounds how long a flood that never
    // pauses is read (at a pseudo-terminal's pace, under a minute).
    static constexpr std::size_t longest_sequence = 64;
    static constexpr std::size_t longest_control_string = 4096;
    static constexpr std::size_t longest_paste = std::size_t{64} << 20;
    // The most bytes_wanted() says: a paste's end marker, ESC [ 201 ~.
    static constexpr std::size_t most_bytes_wanted = 6;
    // The most bytes that telling where a key ends reads past it: a character cut short
    // after an emoji, with the byte that cuts it.
    static constexpr std::size_t longest_read_past = 4;

private:
    enum class state {
        ended,
        character,           // the continuation bytes of a UTF-8 character
        after_escape,        // ESC
        after_escapes,       // ESC ESC: Alt with a key that is itself an escape sequence
        after_bracket,       // ESC [
        control_sequence,    // ESC [ and parameter or intermediate bytes
        mouse_report,        // ESC [ M and its bytes so far
        after_single_shift,  // ESC O
        single_shift,        // ESC O and parameter bytes
        one_more_byte,       // ESC [ [
        paste,               // ESC [ 200 ~ and the text pasted so far
        after_string_start,  // ESC ] and the like: a control string, or Alt with a key
        control_string,      // a control string and its text so far
        escape_in_string,    // ESC inside a control string: ST if \ follows
        after_emoji,         // an emoji sequence, which the next character may join
    };
    // What a UTF-8 character is to the key: its start (after ESC too, for a key typed with
    // Alt), or the character after an emoji, the key's only if it joins the emoji.
    enum class character_role { first, after_emoji };

    void begin_character(unsigned char lead, std::size_t continuations, character_role role);
    void add_continuation(unsigned char byte);
    void character_complete();
    void add_after_escape(unsigned char byte);
    void add_to_control_sequence(unsigned char byte);
    void add_to_single_shift(unsigned char byte);
    void add_to_paste(unsigned char byte);
    void add_to_control_string(unsigned char byte);
    bool past_the_longest_text(unsigned char byte) const;
    void follow_characters_of_text(unsigned char byte);
    void end_if_grown_past_any_real_key();

    key_encoding encoding_;
    state state_ = state::ended;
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

    // The control sequence's parameter while it is a number of a few digits (or -1), which
    // tells the start of a paste; then how much of the paste's end marker has been seen.
    long parameter_ = 0;
    std::size_t end_marker_seen_ = 0;
    // Mouse report bytes still to come; whether a control string is an OSC (which BEL ends
    // too); and how many continuation bytes the text of a paste or a control string still
    // owes its last character, so that a cap never cuts one.
    std::size_t report_bytes_left_ = 0;
    bool operating_system_command_ = false;
    std::size_t text_continuations_left_ = 0;
};

#endif
