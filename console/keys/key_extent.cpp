#include "key_extent.hpp"

#include <string_view>

#include "joining_class.hpp"

namespace {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char bell = 0x07;
constexpr long paste_start_parameter = 200;
constexpr std::string_view paste_end_marker = "\x1b[201~";
static_assert(paste_end_marker.size() == key_extent::most_bytes_wanted);

// A parameter byte of an escape sequence: a digit, ':', ';', '<', '=', '>' or '?'.
bool is_parameter(unsigned char byte) {
    return byte >= 0x30 && byte <= 0x3F;
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// How many continuation bytes follow a UTF-8 lead byte; 0 for anything else (ASCII, a
// stray continuation byte, or a byte that UTF-8 never uses).
std::size_t continuations_after(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 3;
    }
    return 0;
}

// The bits of the code point that a lead byte of this many continuations carries.
char32_t lead_bits(unsigned char lead, std::size_t continuations) {
    return lead & (0x3Fu >> continuations);
}

}  // namespace

key_extent::key_extent(unsigned char first, key_encoding encoding) : encoding_(encoding) {
    if (first == escape) {
        state_ = state::after_escape;
    } else if (const std::size_t continuations = continuations_after(first); continuations > 0) {
        begin_character(first, continuations, character_role::first);
    }
}

key_goes_on key_extent::goes_on() const {
    switch (state_) {
        case state::ended:
            return key_goes_on::ended;
        case state::character:
            // A terminal that says it sends UTF-8 sends a character's bytes together; one
            // that does not say so may have sent a Latin-1 letter, a key of its own.
            return encoding_ == key_encoding::utf8 ? key_goes_on::must : key_goes_on::may;
        case state::after_escape:
        case state::after_escapes:
        case state::after_string_start:
            return key_goes_on::may;
        case state::after_emoji:
            return joiner_last_ ? key_goes_on::must : key_goes_on::may;
        case state::paste:
        case state::control_string:
        case state::escape_in_string:
            return key_goes_on::string;
        case state::after_bracket:
        case state::control_sequence:
        case state::mouse_report:
        case state::after_single_shift:
        case state::single_shift:
        case state::one_more_byte:
            break;
    }
    return key_goes_on::must;
}

std::size_t key_extent::bytes_wanted() const {
    if (state_ == state::ended) {
        return 0;
    }
    // While k bytes of the end marker have been seen, the paste ends at the soonest with
    // the marker's other bytes; up to its cap, where it may end at any character's end.
    if (state_ == state::paste && taken_ < longest_paste) {
        const std::size_t marker_left = paste_end_marker.size() - end_marker_seen_;
        const std::size_t cap_left = longest_paste - taken_;
        return marker_left < cap_left ? marker_left : cap_left;
    }
    return 1;
}

void key_extent::add(unsigned char byte) {
    ++taken_;
    switch (state_) {
        case state::character:
            add_continuation(byte);
            break;
        case state::after_escape:
            add_after_escape(byte);
            break;
        case state::after_escapes:
            // Alt with a key of its own sequence; any other byte is the next key's.
            if (byte == '[' || byte == 'O') {
                add_after_escape(byte);
            } else {
                state_ = state::ended;
            }
            break;
        case state::after_bracket:
            if (byte == '[') {
                length_ = taken_;
                state_ = state::one_more_byte;
            } else if (byte == 'M') {
                length_ = taken_;
                state_ = state::mouse_report;
                report_bytes_left_ = 3;  // the button and the two coordinates, each a byte
            } else {
                state_ = state::control_sequence;
                add_to_control_sequence(byte);
            }
            break;
        case state::control_sequence:
            add_to_control_sequence(byte);
            break;
        case state::mouse_report:
            length_ = taken_;
            if (--report_bytes_left_ == 0) {
                state_ = state::ended;
            }
            break;
        case state::after_single_shift:
            length_ = taken_;
            state_ = is_parameter(byte) ? state::single_shift : state::ended;
            break;
        case state::single_shift:
            add_to_single_shift(byte);
            break;
        case state::paste:
            add_to_paste(byte);
            break;
        case state::after_string_start:
            state_ = state::control_string;
            add_to_control_string(byte);
            break;
        case state::control_string:
            add_to_control_string(byte);
            break;
        case state::escape_in_string:
            // ST ends the string; ESC and anything else begin the next key, and the string
            // ended before them.
            if (byte == '\\') {
                length_ = taken_;
            }
            state_ = state::ended;
            break;
        case state::after_emoji:
            // Only a whole character can join; a byte that begins none does not.
            if (const std::size_t continuations = continuations_after(byte); continuations > 0) {
                begin_character(byte, continuations, character_role::after_emoji);
            } else {
                state_ = state::ended;
            }
            break;
        case state::one_more_byte:
            length_ = taken_;
            state_ = state::ended;
            break;
        case state::ended:
            break;  // nothing after its end is the key's
    }
    end_if_grown_past_any_real_key();
}

// Escape sequences are cut at a length in bytes; the text of a paste or a control string at
// one too, but only where a character ends (its last character is finished first, and a
// byte that does not finish it ends the text); an emoji sequence is cut at a number of
// characters instead, never inside one.
void key_extent::end_if_grown_past_any_real_key() {
    std::size_t longest = 0;
    switch (state_) {
        case state::control_sequence:
        case state::single_shift:
            longest = longest_sequence;
            break;
        case state::paste:
            longest = longest_paste;
            break;
        case state::control_string:
            longest = longest_control_string;
            break;
        default:
            return;
    }
    if (taken_ >= longest && text_continuations_left_ == 0) {
        state_ = state::ended;
    }
}

void key_extent::add_after_escape(unsigned char byte) {
    length_ = taken_;
    if (byte == '[') {
        state_ = state::after_bracket;
    } else if (byte == 'O') {
        state_ = state::after_single_shift;
    } else if (byte == escape) {
        state_ = state::after_escapes;
    } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
        state_ = state::after_string_start;
        operating_system_command_ = byte == ']';
    } else if (const std::size_t continuations = continuations_after(byte); continuations > 0) {
        // Alt with a character: with an emoji, the whole sequence, as for the key alone.
        begin_character(byte, continuations, character_role::first);
    } else {
        state_ = state::ended;
    }
}

void key_extent::begin_character(unsigned char lead, std::size_t continuations,
                                 character_role role) {
    state_ = state::character;
    role_ = role;
    continuations_left_ = continuations;
    code_point_ = lead_bits(lead, continuations);
}

void key_extent::add_continuation(unsigned char byte) {
    if (!is_continuation(byte)) {
        // The character is cut short, and this byte begins whatever comes next. Cut short
        // after an emoji, it joins nothing.
        state_ = state::ended;
        return;
    }
    if (role_ != character_role::after_emoji) {
        length_ = taken_;
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
    if (--continuations_left_ == 0) {
        character_complete();
    }
}

void key_extent::character_complete() {
    state_ = state::ended;
    // A whole character of several bytes shows that the terminal sends UTF-8, whatever it
    // says: the characters after it come the same way.
    encoding_ = key_encoding::utf8;
    const joining_class kind = joining_class_of(code_point_);
    if (role_ == character_role::first) {
        // Only an emoji or a regional indicator begins a sequence that goes on.
        characters_ = 1;
        pictographic_last_ = kind == joining_class::pictographic;
        regional_indicators_ = kind == joining_class::regional_indicator ? 1 : 0;
        if (pictographic_last_ || regional_indicators_ > 0) {
            state_ = state::after_emoji;
        }
        return;
    }
    // Unicode's grapheme cluster rules: extend characters and joiners join anything; an
    // emoji joins a joiner that follows an emoji and its extend characters; a regional
    // indicator joins one that stands alone, making a flag.
    bool joins = false;
    switch (kind) {
        case joining_class::extend:
        case joining_class::zwj:
            joins = true;
            break;
        case joining_class::pictographic:
            joins = joiner_last_;
            break;
        case joining_class::regional_indicator:
            joins = regional_indicators_ % 2 == 1;
            break;
        case joining_class::other:
            break;
    }
    if (!joins) {
        return;
    }
    length_ = taken_;
    joiner_last_ = kind == joining_class::zwj && pictographic_last_;
    pictographic_last_ = kind == joining_class::pictographic ||
                         (kind == joining_class::extend && pictographic_last_);
    regional_indicators_ = kind == joining_class::regional_indicator ? regional_indicators_ + 1 : 0;
    if (++characters_ < longest_emoji_sequence) {
        state_ = state::after_emoji;
    }
}

void key_extent::add_to_control_sequence(unsigned char byte) {
    if (byte < 0x20 || byte > 0x7E) {
        state_ = state::ended;  // no place in a sequence: the start of the next key
        return;
    }
    length_ = taken_;
    if (byte >= '0' && byte <= '9') {
        // A parameter that grows past three digits is no paste's.
        parameter_ = parameter_ >= 0 && parameter_ < 100 ? parameter_ * 10 + (byte - '0') : -1;
    } else if (byte >= 0x40 || byte == '$') {
        state_ = byte == '~' && parameter_ == paste_start_parameter ? state::paste : state::ended;
    } else {
        parameter_ = -1;  // another parameter byte, or an intermediate byte
    }
}

void key_extent::add_to_single_shift(unsigned char byte) {
    if (is_parameter(byte)) {
        length_ = taken_;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        length_ = taken_;
        state_ = state::ended;
    } else {
        state_ = state::ended;  // no place in a sequence: the start of the next key
    }
}

// Whether the text of a paste or a control string has grown past its cap, where only the
// continuation bytes that its last character still owes are its own.
bool key_extent::past_the_longest_text(unsigned char byte) const {
    const std::size_t longest = state_ == state::paste ? longest_paste : longest_control_string;
    return taken_ > longest && !is_continuation(byte);
}

void key_extent::add_to_paste(unsigned char byte) {
    if (past_the_longest_text(byte)) {
        state_ = state::ended;
        return;
    }
    length_ = taken_;
    follow_characters_of_text(byte);
    // The marker begins with ESC, which it holds nowhere else: a byte that breaks the match
    // can only begin the marker again.
    if (byte == static_cast<unsigned char>(paste_end_marker[end_marker_seen_])) {
        ++end_marker_seen_;
    } else {
        end_marker_seen_ = byte == escape ? 1 : 0;
    }
    if (end_marker_seen_ == paste_end_marker.size()) {
        state_ = state::ended;
    }
}

void key_extent::add_to_control_string(unsigned char byte) {
    if (past_the_longest_text(byte)) {
        state_ = state::ended;
        return;
    }
    if (byte == escape) {
        text_continuations_left_ = 0;
        state_ = state::escape_in_string;  // ST, or the start of the next key
        return;
    }
    length_ = taken_;
    follow_characters_of_text(byte);
    if (byte == bell && operating_system_command_) {
        state_ = state::ended;
    }
}

// Keeps count of the continuation bytes that the text's last character still owes.
void key_extent::follow_characters_of_text(unsigned char byte) {
    if (is_continuation(byte)) {
        text_continuations_left_ -= text_continuations_left_ > 0 ? 1 : 0;
    } else {
        text_continuations_left_ = continuations_after(byte);
    }
}
