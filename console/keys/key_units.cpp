#include "key_units.hpp"

namespace {

bool is_high_half(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_half(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The UTF-8 bytes of a code point (a lone surrogate half too, as its three bytes).
std::size_t utf8_of(char32_t code_point, unsigned char (&bytes)[4]) {
    if (code_point < 0x80) {
        bytes[0] = static_cast<unsigned char>(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (code_point >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (code_point >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<unsigned char>(0xF0 | (code_point >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((code_point >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
    return 4;
}

constexpr char32_t code_point_of(char16_t high, char16_t low) {
    return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

}  // namespace

key_units::key_units(char16_t first) {
    if (first < 0x80) {
        key_.emplace('A', key_encoding::utf8);  // a key of one byte, ended at once
    } else if (is_high_half(first)) {
        high_half_ = first;
    } else {
        add_code_point(first, 0);
    }
}

key_goes_on key_units::goes_on() const {
    // The two halves of a character come together.
    if (high_half_ != 0 || !key_) {
        return key_goes_on::must;
    }
    return key_->goes_on();
}

void key_units::add(char16_t unit) {
    ++units_taken_;
    if (high_half_ != 0) {
        const char16_t high = high_half_;
        high_half_ = 0;
        if (is_low_half(unit)) {
            add_code_point(code_point_of(high, unit), units_taken_);
            return;
        }
        add_code_point(high, units_taken_ - 1);  // a lone half, a character of its own
        if (!wants_more()) {
            return;
        }
    }
    if (is_high_half(unit)) {
        high_half_ = unit;
    } else {
        add_code_point(unit, units_taken_);
    }
}

// Gives the grammar the bytes of a character that the units up to this many after the first
// have made; they are the key's if its length has grown over every byte taken.
void key_units::add_code_point(char32_t code_point, std::size_t units_through) {
    unsigned char bytes[4];
    const std::size_t count = utf8_of(code_point, bytes);
    std::size_t at = 0;
    if (!key_) {
        key_.emplace(bytes[at++], key_encoding::utf8);
    }
    for (; at < count && key_->wants_more(); ++at) {
        key_->add(bytes[at]);
    }
    if (key_->length() == key_->taken()) {
        units_after_first_ = units_through;
    }
}
