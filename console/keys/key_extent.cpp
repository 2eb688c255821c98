#include "key_extent.hpp"

#include <algorithm>
#include <string_view>

#include "joining_class.hpp"

namespace {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char bell = 0x07;
// CAN and SUB cancel a control string at once, from any state of a terminal's parser.
constexpr unsigned char cancel = 0x18;
constexpr unsigned char substitute = 0x1A;
constexpr long paste_start_parameter = 200;
constexpr std::string_view paste_end_marker = "\x1b[201~";
static_assert(paste_end_marker.size() == key_extent::most_bytes_wanted);
// A parameter is held to this: a larger one names no paste and no cell of any screen.
constexpr long largest_parameter = 99999;

// A mouse report's button code, as xterm gives it: the button in its low bits (3 where a
// release does not say which), a bit for motion, a bit for the wheel (buttons 4 to 7, which
// are never released), and a bit for buttons 8 to 11 (a mouse's back and forward buttons,
// pressed and released as the first three are). X10, normal and urxvt reports add 32 to
// each value; SGR reports do not.
constexpr long button_bits = 0x03;
constexpr long release_button = 0x03;
constexpr long motion_bit = 0x20;
constexpr long wheel_bit = 0x40;
constexpr long extra_buttons_bit = 0x80;
constexpr long which_button = button_bits | extra_buttons_bit;
constexpr long report_offset = 32;

// A parameter byte of an escape sequence: a digit, ':', ';', '<', '=', '>' or '?'.
bool is_parameter(unsigned char byte) {
    return byte >= 0x30 && byte <= 0x3F;
}

bool is_private_marker(unsigned char byte) {
    return byte >= 0x3C && byte <= 0x3F;
}

bool is_intermediate(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x2F;
}

bool is_final(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

bool is_string_introducer(unsigned char byte) {
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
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
        state_ = state::escape;
    } else if (const std::size_t continuations = continuations_after(first); continuations > 0) {
        begin_character(first, continuations, character_role::first);
    }
}

key_goes_on key_extent::goes_on() const {
    switch (state_) {
        case state::ground:
            return key_goes_on::ended;
        case state::character:
            // A terminal that says it sends UTF-8 sends a character's bytes together; one
            // that does not say so may have sent a Latin-1 letter, a key of its own.
            return encoding_ == key_encoding::utf8 ? key_goes_on::must : key_goes_on::may;
        case state::escape:
        case state::alt_escape:
            return key_goes_on::may;
        case state::osc_string:
        case state::dcs_passthrough:
        case state::sos_pm_apc_string:
            // Right after its introducer, it may as well be Alt with the introducer.
            return string_entry_ ? key_goes_on::may : key_goes_on::string;
        case state::after_emoji:
            return joiner_last_ ? key_goes_on::must : key_goes_on::may;
        case state::paste:
        case state::string_escape:
            return key_goes_on::string;
        case state::mouse_button_held:
            return key_goes_on::held;
        case state::csi_entry:
        case state::csi_param:
        case state::csi_intermediate:
        case state::csi_ignore:
        case state::mouse_report_values:
        case state::single_shift:
        case state::single_shift_param:
        case state::linux_console_key:
            break;
    }
    return key_goes_on::must;
}

std::size_t key_extent::bytes_wanted() const {
    if (state_ == state::ground) {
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
        case state::escape:
            if (button_held_) {
                add_after_held_escape(byte);
            } else {
                add_after_escape(byte);
            }
            break;
        case state::alt_escape:
            // Alt with a key that begins with ESC; any other byte is the next key's.
            if (byte == '[' || byte == 'O' || is_string_introducer(byte)) {
                add_after_escape(byte);
            } else {
                state_ = state::ground;
            }
            break;
        case state::csi_entry:
            add_to_csi_entry(byte);
            break;
        case state::csi_param:
        case state::csi_intermediate:
        case state::csi_ignore:
            add_to_csi(byte);
            break;
        case state::mouse_report_values:
            add_to_mouse_report(byte);
            break;
        case state::mouse_button_held:
            add_while_held(byte);
            break;
        case state::single_shift:
            keep_taken();
            state_ = is_parameter(byte) ? state::single_shift_param : state::ground;
            break;
        case state::single_shift_param:
            add_to_single_shift(byte);
            break;
        case state::paste:
            add_to_paste(byte);
            break;
        case state::osc_string:
        case state::dcs_passthrough:
        case state::sos_pm_apc_string:
            add_to_control_string(byte);
            break;
        case state::string_escape:
            // ST ends the string; ESC and anything else begin the next key, and the string
            // ended before them.
            if (byte == '\\') {
                keep_taken();
            }
            state_ = state::ground;
            break;
        case state::after_emoji:
            // Only a whole character can join; a byte that begins none does not.
            if (const std::size_t continuations = continuations_after(byte); continuations > 0) {
                begin_character(byte, continuations, character_role::after_emoji);
            } else {
                state_ = state::ground;
            }
            break;
        case state::linux_console_key:
            keep_taken();
            state_ = state::ground;
            break;
        case state::ground:
            break;  // nothing after its end is the key's
    }
    end_if_grown_past_any_real_key();
}

// The byte just taken is the key's. After a button's press, the bytes of the report under
// way are the key's only once it is whole: a sequence that turns out to be no mouse report
// is the next key's, from its ESC on.
void key_extent::keep_taken() {
    if (!button_held_) {
        length_ = taken_;
    }
}

// Escape sequences are cut at a length in bytes; the text of a paste or a control string at
// one too, but only where a character ends (its last character is finished first, and a
// byte that does not finish it ends the text); an emoji sequence is cut at a number of
// characters instead, never inside one; a click at a number of bytes, where a report ends.
void key_extent::end_if_grown_past_any_real_key() {
    switch (state_) {
        case state::csi_param:
        case state::csi_intermediate:
        case state::csi_ignore:
        case state::single_shift_param:
            if (taken_ - sequence_start_ >= longest_sequence) {
                state_ = state::ground;
            }
            return;
        case state::paste:
        case state::osc_string:
        case state::dcs_passthrough:
        case state::sos_pm_apc_string:
            if (taken_ >= longest_text() && text_continuations_left_ == 0) {
                state_ = state::ground;
            }
            return;
        default:
            return;
    }
}

void key_extent::add_after_escape(unsigned char byte) {
    keep_taken();
    if (byte == '[') {
        begin_sequence();
    } else if (byte == 'O') {
        state_ = state::single_shift;
    } else if (byte == escape) {
        state_ = state::alt_escape;
    } else if (is_string_introducer(byte)) {
        state_ = byte == ']'   ? state::osc_string
                 : byte == 'P' ? state::dcs_passthrough
                               : state::sos_pm_apc_string;
        string_entry_ = true;
    } else if (const std::size_t continuations = continuations_after(byte); continuations > 0) {
        // Alt with a character: with an emoji, the whole sequence, as for the key alone.
        begin_character(byte, continuations, character_role::first);
    } else {
        state_ = state::ground;
    }
}

// After a button's press only another mouse report goes on with the key: ESC [.
void key_extent::add_after_held_escape(unsigned char byte) {
    if (byte == '[') {
        begin_sequence();
    } else {
        state_ = state::ground;
    }
}

// After a button's press: a report's ESC, or a byte of the next key.
void key_extent::add_while_held(unsigned char byte) {
    if (byte == escape) {
        sequence_start_ = taken_ - 1;
        state_ = state::escape;
    } else {
        state_ = state::ground;
    }
}

void key_extent::begin_sequence() {
    state_ = state::csi_entry;
    private_marker_ = 0;
    separators_ = 0;
    std::fill(std::begin(parameters_), std::end(parameters_), 0);
    digit_seen_ = false;
    colon_seen_ = false;
}

void key_extent::add_to_csi_entry(unsigned char byte) {
    if (byte == '[' && !button_held_) {
        keep_taken();
        state_ = state::linux_console_key;
    } else if (byte == 'M') {
        // Where the parser has a final byte, a mouse report of the X10 and normal kinds
        // goes on with three values of any byte.
        keep_taken();
        state_ = state::mouse_report_values;
        report_values_left_ = 3;  // the button and the two coordinates
        report_bytes_ = 0;
        value_continuations_left_ = 0;
    } else if (is_private_marker(byte)) {
        keep_taken();
        private_marker_ = byte;
        state_ = state::csi_param;
    } else {
        state_ = state::csi_param;
        add_to_csi(byte);
    }
}

void key_extent::add_to_csi(unsigned char byte) {
    if (byte < 0x20 || byte > 0x7E) {
        // A control byte has no place in a key's sequence (where the parser would act on
        // it and go on): it is the start of the next key.
        state_ = state::ground;
        return;
    }
    keep_taken();
    const bool digits_alone =
        digit_seen_ && private_marker_ == 0 && separators_ == 0 && !colon_seen_;
    if (is_final(byte) || (byte == '$' && state_ == state::csi_param && digits_alone)) {
        // '$' after digits alone is rxvt's final byte for a shifted key (ESC [ 2 3 $); the
        // parser has it as an intermediate byte, as it is everywhere else.
        csi_dispatch(byte);
    } else if (is_intermediate(byte)) {
        state_ = state_ == state::csi_ignore ? state::csi_ignore : state::csi_intermediate;
    } else if (state_ != state::csi_param || is_private_marker(byte)) {
        state_ = state::csi_ignore;
    } else {
        add_parameter(byte);
    }
}

// A digit, ':' (which parts a parameter in kitty's and others' keys) or ';'.
void key_extent::add_parameter(unsigned char byte) {
    if (byte == ';') {
        ++separators_;
    } else if (byte == ':') {
        colon_seen_ = true;
    } else {
        digit_seen_ = true;
        if (separators_ < std::size(parameters_)) {
            long& parameter = parameters_[separators_];
            parameter = std::min(parameter * 10 + (byte - '0'), largest_parameter);
        }
    }
}

// The sequence's final byte: a whole key, a paste's start, or a mouse report.
void key_extent::csi_dispatch(unsigned char final_byte) {
    const bool in_order = state_ == state::csi_param;
    const bool three_values = in_order && separators_ == 2 && !colon_seen_;
    if (three_values && private_marker_ == '<' && (final_byte == 'M' || final_byte == 'm')) {
        mouse_report_complete(parameters_[0], final_byte == 'm', true, taken_);
    } else if (three_values && private_marker_ == 0 && final_byte == 'M') {
        mouse_report_complete(parameters_[0] - report_offset, false, false, taken_);
    } else if (in_order && !button_held_ && private_marker_ == 0 && separators_ == 0 &&
               !colon_seen_ && parameters_[0] == paste_start_parameter && final_byte == '~') {
        state_ = state::paste;
        end_marker_seen_ = 0;
    } else {
        state_ = state::ground;
    }
}

// A value of a report of the X10 and normal kinds is one byte, or in the UTF-8 kind a
// character where its lead byte says so. A lead byte that no continuation byte follows is a
// value of its own, a raw byte: the byte after it is the next value.
void key_extent::add_to_mouse_report(unsigned char byte) {
    if (byte == escape && report_values_left_ < 3 && report_bytes_ >= 3) {
        // No value of the UTF-8 kind is an ESC: where one is due after three bytes of values,
        // they were raw bytes (a far column's and the row's, read as one character), and the
        // ESC begins what comes after the report, a click's release among others.
        value_continuations_left_ = 0;
        mouse_report_complete(report_code_, false, false, taken_ - 1);
        if (state_ == state::mouse_button_held) {
            add_while_held(byte);
        }
        return;
    }
    ++report_bytes_;
    if (value_continuations_left_ > 0) {
        if (is_continuation(byte)) {
            keep_taken();
            value_ = (value_ << 6) | (byte & 0x3Fu);
            if (--value_continuations_left_ == 0) {
                report_value_complete(value_, taken_);
            }
            return;
        }
        value_continuations_left_ = 0;
        report_value_complete(value_lead_, taken_ - 1);
        if (state_ == state::mouse_button_held) {
            add_while_held(byte);  // the report was a press: this byte comes after it
        }
        if (state_ != state::mouse_report_values) {
            return;
        }
    }
    keep_taken();
    if (const std::size_t continuations = continuations_after(byte); continuations > 0) {
        value_lead_ = byte;
        value_ = lead_bits(byte, continuations);
        value_continuations_left_ = continuations;
    } else {
        report_value_complete(byte, taken_);
    }
}

void key_extent::report_value_complete(char32_t value, std::size_t report_end) {
    if (report_values_left_ == 3) {
        report_code_ = static_cast<long>(value) - report_offset;
    }
    if (--report_values_left_ == 0) {
        mouse_report_complete(report_code_, false, false, report_end);
    }
}

// A press of a button (not a motion or the wheel) goes on until the button's release; every
// report after it up to then is the click's; a release, motion or wheel report alone is
// whole. Only an SGR report says which button a release is of.
void key_extent::mouse_report_complete(long code, bool release_final, bool sgr,
                                       std::size_t report_end) {
    const bool release =
        sgr ? release_final : (code & (which_button | motion_bit | wheel_bit)) == release_button;
    length_ = report_end;
    if (button_held_) {
        const bool ends_click = release && (!sgr || (code & which_button) == held_button_);
        state_ = ends_click || length_ >= longest_click ? state::ground : state::mouse_button_held;
        return;
    }
    if (!release && (code & (motion_bit | wheel_bit)) == 0 &&
        (code & which_button) != release_button) {
        button_held_ = true;
        held_button_ = code & which_button;
        state_ = state::mouse_button_held;
    } else {
        state_ = state::ground;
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
        state_ = state::ground;
        return;
    }
    if (role_ != character_role::after_emoji) {
        keep_taken();
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
    if (--continuations_left_ == 0) {
        character_complete();
    }
}

void key_extent::character_complete() {
    state_ = state::ground;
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
    keep_taken();
    joiner_last_ = kind == joining_class::zwj && pictographic_last_;
    pictographic_last_ = kind == joining_class::pictographic ||
                         (kind == joining_class::extend && pictographic_last_);
    regional_indicators_ = kind == joining_class::regional_indicator ? regional_indicators_ + 1 : 0;
    if (++characters_ < longest_emoji_sequence) {
        state_ = state::after_emoji;
    }
}

void key_extent::add_to_single_shift(unsigned char byte) {
    if (is_parameter(byte)) {
        keep_taken();
    } else if (is_final(byte)) {
        keep_taken();
        state_ = state::ground;
    } else {
        state_ = state::ground;  // no place in a sequence: the start of the next key
    }
}

// The cap of the text under way: a paste's, or a control string's.
std::size_t key_extent::longest_text() const {
    return state_ == state::paste ? longest_paste : longest_control_string;
}

// Whether the text of a paste or a control string has grown past its cap, where only the
// continuation bytes that its last character still owes are its own.
bool key_extent::past_the_longest_text(unsigned char byte) const {
    return taken_ > longest_text() && !is_continuation(byte);
}

void key_extent::add_to_paste(unsigned char byte) {
    if (past_the_longest_text(byte)) {
        state_ = state::ground;
        return;
    }
    keep_taken();
    follow_characters_of_text(byte);
    // The marker begins with ESC, which it holds nowhere else: a byte that breaks the match
    // can only begin the marker again.
    if (byte == static_cast<unsigned char>(paste_end_marker[end_marker_seen_])) {
        ++end_marker_seen_;
    } else {
        end_marker_seen_ = byte == escape ? 1 : 0;
    }
    if (end_marker_seen_ == paste_end_marker.size()) {
        state_ = state::ground;
    }
}

void key_extent::add_to_control_string(unsigned char byte) {
    if (past_the_longest_text(byte)) {
        state_ = state::ground;
        return;
    }
    string_entry_ = false;
    if (byte == escape) {
        text_continuations_left_ = 0;
        state_ = state::string_escape;  // ST, or the start of the next key
        return;
    }
    keep_taken();
    follow_characters_of_text(byte);
    if (byte == cancel || byte == substitute || (byte == bell && state_ == state::osc_string)) {
        state_ = state::ground;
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
