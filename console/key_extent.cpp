#include "key_extent.hpp"

namespace {

constexpr unsigned char escape = 0x1B;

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

}  // namespace

key_extent::key_extent(unsigned char first) {
    if (first == escape) {
        state_ = state::after_escape;
    } else if (const std::size_t left = continuations_after(first); left > 0) {
        state_ = state::utf8_continuation;
        continuations_left_ = left;
    }
}

void key_extent::add(unsigned char byte) {
    if (++length_ >= longest_key) {
        state_ = state::ended;
        return;
    }
    switch (state_) {
        case state::utf8_continuation:
            state_ = is_continuation(byte) && --continuations_left_ > 0 ? state::utf8_continuation
                                                                        : state::ended;
            break;
        case state::after_escape:
            state_ = byte == '['   ? state::control_sequence
                     : byte == 'O' ? state::single_shift
                                   : state::ended;
            break;
        case state::control_sequence:
            // Parameter and intermediate bytes (0x20-0x3F) go on; the final byte, or any
            // byte that has no place in a sequence, ends it.
            state_ = byte >= 0x20 && byte <= 0x3F ? state::control_sequence : state::ended;
            break;
        case state::single_shift:
        case state::ended:
            state_ = state::ended;
            break;
    }
}
