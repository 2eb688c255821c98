// Where one key ends in the UTF-16 code units of a Windows console's key records.
#ifndef TOVRIN_KEY_UNITS_HPP
#define TOVRIN_KEY_UNITS_HPP

#include <cstddef>
#include <optional>

#include "key_extent.hpp"

// A Windows console gives a character beyond the Basic Multilingual Plane as two key records,
// one a UTF-16 half, and an emoji sequence as one record a code unit; the runtime's key reader
// returns one code a record. Fed the code unit of the record that the reader returned, and
// then those of the key records after it, this says which of them are the same key: the low
// half of its character, and what Unicode joins to an emoji (key_extent.hpp), a flag's
// second half included. Only a character beyond ASCII can go on: ESC is a key of its own at
// a console, where Alt is a modifier and no prefix, and the console sends no escape
// sequences for its keys. A lone half of a surrogate pair counts as a character of its own.
class key_units {
public:
    explicit key_units(char16_t first);

    bool wants_more() const { return high_half_ != 0 || !key_ || key_->wants_more(); }
    // How long the key's next unit is worth waiting for (key_goes_on).
    key_goes_on goes_on() const;
    // Takes the code unit of the next key record.
    void add(char16_t unit);
    // How many of the units after the first are the key's.
    std::size_t units_after_first() const { return units_after_first_; }

private:
    void add_code_point(char32_t code_point, std::size_t units_through);

    std::optional<key_extent> key_;  // begun with the first whole character
    char16_t high_half_ = 0;         // the first half of a character still to be completed
    std::size_t units_taken_ = 0;    // after the first
    std::size_t units_after_first_ = 0;
};

#endif
