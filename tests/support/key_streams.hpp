// The bytes of keys that a terminal sends: UTF-8, and emoji keys of many characters as
// emoji pickers send them.
#ifndef TESTS_KEY_STREAMS_HPP
#define TESTS_KEY_STREAMS_HPP

#include <string>

// The UTF-8 bytes of a code point.
inline std::string utf8_of(char32_t code_point) {
    std::string out;
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return out;
}

inline constexpr const char* skin_tone = "\xf0\x9f\x8f\xbd";
inline constexpr const char* zero_width_joiner = "\xe2\x80\x8d";
inline constexpr const char* thumbs_up = "\xf0\x9f\x91\x8d";

// A family of so many people, each with a skin tone, joined by zero-width joiners: 8 bytes a
// person and 3 a joiner.
inline std::string family_with_skin_tones(int people) {
    const char* const members[] = {"\xf0\x9f\x91\xa8", "\xf0\x9f\x91\xa9", "\xf0\x9f\x91\xa7",
                                   "\xf0\x9f\x91\xa6", "\xf0\x9f\x91\xb6"};
    std::string family;
    for (int person = 0; person < people; ++person) {
        family += person > 0 ? zero_width_joiner : "";
        family += members[person % 5];
        family += skin_tone;
    }
    return family;
}

#endif
