// What Unicode says of a character that may follow an emoji in one key.
#ifndef TOVRIN_JOINING_CLASS_HPP
#define TOVRIN_JOINING_CLASS_HPP

#include <cstdint>

// The classes that decide where an emoji sequence ends, as Unicode's grapheme clusters
// have it: an emoji (Extended_Pictographic) takes every extend character after it (emoji
// modifiers, variation selectors, tags and combining marks), and a zero-width joiner with
// the emoji after that; two regional indicators make one flag.
enum class joining_class : std::uint8_t { other, extend, zwj, regional_indicator, pictographic };

// The class of a code point (other for anything outside Unicode's range).
joining_class joining_class_of(char32_t code_point);

#endif
