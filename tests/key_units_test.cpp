#include "key_units.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The units of the records after the first that are the same key, fed as a console reader
// feeds them: one at a time while the key wants more.
std::size_t units_of_the_key_after(const std::u16string& records) {
    key_units key(records[0]);
    for (std::size_t at = 1; at < records.size() && key.wants_more(); ++at) {
        key.add(records[at]);
    }
    return key.units_after_first();
}

struct units_case {
    const char* name;
    std::u16string records;  // the unit the reader returned, then the records after it
    std::size_t after_first;
};

void PrintTo(const units_case& row, std::ostream* out) {
    *out << row.name;
}

const units_case units_cases[] = {
    {"thumbs_up_then_a_letter", u"\U0001F44Dl", 1},
    {"thumbs_up_with_a_skin_tone", u"\U0001F44D\U0001F3FDl", 3},
    {"flag", u"\U0001F1EB\U0001F1F7l", 3},
    {"flag_then_a_flag", u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 3},
    {"family", u"\U0001F468\u200D\U0001F469\u200D\U0001F467l", 7},
    {"heart_with_a_variation_selector", u"\u2764\uFE0Fl", 1},
    {"thumbs_up_then_thumbs_up", u"\U0001F44D\U0001F44D", 1},
    {"u_umlaut_then_a_letter", u"\u00FCl", 0},
    {"plain_letter", u"ql", 0},
    // ESC is a key of its own at a console: no Alt, no escape sequence.
    {"escape_then_a_letter", u"\x1bl", 0},
    {"escape_then_a_bracket", u"\x1b[A", 0},
    // Lone halves are characters of their own, and join nothing.
    {"lone_high_half_then_a_letter", std::u16string{char16_t{0xD83D}, u'l'}, 0},
    {"lone_low_half_then_a_skin_tone", std::u16string{char16_t{0xDC4D}} + u"\U0001F3FD", 0},
    {"thumbs_up_then_a_lone_high_half", std::u16string(u"\U0001F44D") + char16_t{0xD83C} + u"l", 1},
    // A record of a key with no character (an arrow) ends the key.
    {"thumbs_up_then_a_key_without_a_character",
     std::u16string(u"\U0001F44D") + char16_t{0} + u"\U0001F3FD", 1},
};

class key_units_of : public testing::TestWithParam<units_case> {};

TEST_P(key_units_of, are_its_character_and_what_joins_it) {
    EXPECT_EQ(units_of_the_key_after(GetParam().records), GetParam().after_first);
}

INSTANTIATE_TEST_SUITE_P(records, key_units_of, testing::ValuesIn(units_cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(key_units_of, wait_long_for_a_low_half_and_after_a_joiner_and_a_moment_after_an_emoji) {
    key_units thumbs_up(0xD83D);
    EXPECT_EQ(thumbs_up.goes_on(), key_goes_on::must);
    thumbs_up.add(0xDC4D);
    EXPECT_EQ(thumbs_up.goes_on(), key_goes_on::may);
    thumbs_up.add(0x200D);
    EXPECT_EQ(thumbs_up.goes_on(), key_goes_on::must);
    thumbs_up.add(0xD83D);
    EXPECT_EQ(thumbs_up.goes_on(), key_goes_on::must);
    thumbs_up.add(0xDC69);
    EXPECT_EQ(thumbs_up.goes_on(), key_goes_on::may);
    EXPECT_EQ(thumbs_up.units_after_first(), 4u);
    EXPECT_FALSE(key_units(u'q').wants_more());
    EXPECT_FALSE(key_units(0x1B).wants_more());
}

}  // namespace
