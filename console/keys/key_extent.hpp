// Where one key ends in the bytes that a terminal sends for it.
#ifndef TOVRIN_KEY_EXTENT_HPP
#define TOVRIN_KEY_EXTENT_HPP

#include <cstddef>

// How the terminal encodes the characters it sends: in UTF-8, or one byte a character (as a
// terminal in Latin-1 does).
enum class key_encoding { utf8, one_byte };

// Fed the bytes that a terminal sent, from a key's first byte on, says whether the key goes
// on and how many of the bytes are the key's. A key is one of:
//   - one ASCII byte, or one byte that UTF-8 never begins a character with;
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
//   - a key typed with Alt: ESC and a UTF-8 character, ESC and one other byte, or ESC and
//     a whole escape sequence (ESC ESC [ A);
//   - a bracketed paste: ESC [ 200 ~, the pasted text, and ESC [ 201 ~.
// With one byte a character, every byte but ESC is a key of its own, and ESC and one byte
// is a letter typed with Alt; escape sequences and pastes are as above.
// Where a key ends can take reading past it: a byte that cannot go on with it (a letter
// after a UTF-8 lead byte, a control byte inside an escape sequence, a byte after ESC ESC
// that begins no sequence), or the character after an emoji, which joins it or not. Those
// bytes are not the key's. A key grown past any real one (a paste past any real paste)
// ends there, never inside a character.
class key_extent {
public:
    key_extent(unsigned char first, key_encoding encoding);

    // Whether the key may have more bytes to come.
    bool wants_more() const { return state_ != state::ended; }
    // Takes the next byte the terminal sent.
    void add(unsigned char byte);
    // How many of the bytes taken so far are the key's.
    std::size_t length() const { return length_; }

    // The most characters an emoji sequence is taken with: one to begin it and the 30 after
    // it that Unicode's stream-safe text format allows a character to carry. A family of
    // ten with skin tones is 29.
    static constexpr std::size_t longest_emoji_sequence = 31;
    // The most bytes an escape sequence is taken with, and a paste with its two markers.
    static constexpr std::size_t longest_sequence = 64;
    static constexpr std::size_t longest_paste = std::size_t{1} << 20;

private:
    enum class state {
        ended,
        character,           // the continuation bytes of a UTF-8 character
        after_escape,        // ESC
        after_escapes,       // ESC ESC: Alt with a key that is itself an escape sequence
        after_bracket,       // ESC [
        control_sequence,    // ESC [ and parameter or intermediate bytes
        after_single_shift,  // ESC O
        single_shift,        // ESC O and parameter bytes
        one_more_byte,       // ESC [ [
        paste,               // ESC [ 200 ~ and the text pasted so far
        after_emoji,         // an emoji sequence, which the next character may join
    };
    // What a UTF-8 character is to the key: its start, the rest of a key typed with Alt, or
    // the character after an emoji, the key's only if it joins the emoji.
    enum class character_role { first, after_escape, after_emoji };

    void begin_character(unsigned char lead, std::size_t continuations, character_role role);
    void add_continuation(unsigned char byte);
    void character_complete();
    void add_after_escape(unsigned char byte);
    void add_to_control_sequence(unsigned char byte);
    void add_to_single_shift(unsigned char byte);
    void add_to_paste(unsigned char byte);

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
};

#endif
