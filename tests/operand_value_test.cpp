#include "operand_value.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct conversion {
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

INSTANTIATE_TEST_SUITE_P(
    texts, operand_value_of,
    testing::Values(conversion{"", 0}, conversion{"12", 12}, conversion{"12abc", 12},
                    conversion{"abc", 0}, conversion{" 7", 7}, conversion{"\t\n\v\f\r 7", 7},
                    conversion{"+7", 7}, conversion{"-5", -5}, conversion{"4 2", 4},
                    conversion{"--5", 0}, conversion{"+-5", 0}, conversion{"- 5", 0},
                    conversion{"-", 0}, conversion{"007", 7}, conversion{"-0", 0},
                    conversion{"12\b3", 12}, conversion{"2147483647", INT_MAX},
                    conversion{"-2147483648", INT_MIN}, conversion{"2147483648", INT_MAX},
                    conversion{"-2147483649", INT_MIN}, conversion{"4294967297", INT_MAX},
                    conversion{"-4294967297", INT_MIN},
                    conversion{"99999999999999999999999999999999", INT_MAX},
                    conversion{"-000000000000000000000000000012", -12},
                    conversion{"1"s + std::string(5000, '0'), INT_MAX},
                    conversion{"12\0"
                               "34"s,
                               12},
                    conversion{" \0"
                               "7"s,
                               0},
                    conversion{"-\0"
                               "7"s,
                               0},
                    conversion{"\xb1"
                               "5",
                               0},
                    conversion{"\xa0"
                               "5",
                               0}));

}  // namespace
