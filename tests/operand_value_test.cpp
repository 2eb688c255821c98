/*
 * Checks operand_value against a table of texts and the int each must yield. The parameterized
 * suite runs one check per row and takes the row's name into the test's name. The rows go from
 * plain digits through signs and white space to numbers past int's range and embedded zero bytes.
 */
#include "operand_value.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct conversion {
    const char* name;
    // A std::string, since some rows hold a zero byte, where a plain C string would end.
    std::string text;
    int value;
};

void PrintTo(const conversion& row, std::ostream* out) {
    *out << testing::PrintToString(row.text);
}

class operand_value_of : public testing::TestWithParam<conversion> {};

TEST_P(operand_value_of, reads_the_text_as_atoi_does_with_saturation) {
    EXPECT_EQ(operand_value(GetParam().text), GetParam().value);
}

using namespace std::string_literals;

// Cut to 32 bits, 4294967297 would be 1, so its row tells saturation from wrapping. Literals are
// split after escapes such as \0 because digits right behind one would be read as part of it.
const conversion conversions[] = {
    {"empty", "", 0},
    {"digits", "12", 12},
    {"digits_then_letters", "12abc", 12},
    {"letters", "abc", 0},
    {"space_first", " 7", 7},
    {"every_white_space_first", "\t\n\v\f\r 7", 7},
    {"plus_sign", "+7", 7},
    {"minus_sign", "-5", -5},
    {"space_inside", "4 2", 4},
    {"two_minus_signs", "--5", 0},
    {"plus_then_minus", "+-5", 0},
    {"space_after_the_sign", "- 5", 0},
    {"sign_alone", "-", 0},
    {"leading_zeros", "007", 7},
    {"minus_zero", "-0", 0},
    {"backspace_inside", "12\b3", 12},
    {"largest", "2147483647", INT_MAX},
    {"smallest", "-2147483648", INT_MIN},
    {"just_above_the_largest", "2147483648", INT_MAX},
    {"just_below_the_smallest", "-2147483649", INT_MIN},
    {"beyond_32_bits", "4294967297", INT_MAX},
    {"beyond_32_bits_negative", "-4294967297", INT_MIN},
    {"thirty_two_nines", "99999999999999999999999999999999", INT_MAX},
    {"many_leading_zeros_negative", "-000000000000000000000000000012", -12},
    {"five_thousand_digits", "1"s + std::string(5000, '0'), INT_MAX},
    {"code_zero_ends_the_number",
     "12\0"
     "34"s,
     12},
    {"code_zero_after_white_space",
     " \0"
     "7"s,
     0},
    {"code_zero_after_the_sign",
     "-\0"
     "7"s,
     0},
    {"plus_minus_byte_is_no_sign",
     "\xb1"
     "5",
     0},
    {"no_break_space_is_no_white_space",
     "\xa0"
     "5",
     0},
};

INSTANTIATE_TEST_SUITE_P(texts, operand_value_of, testing::ValuesIn(conversions),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
