// Emoji keys of many characters, as emoji pickers send them.
#ifndef TESTS_EMOJI_KEYS_HPP
#define TESTS_EMOJI_KEYS_HPP

#include <string>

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
