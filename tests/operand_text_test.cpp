/*
 * Feeds operand_text three million bytes one at a time and compares its view with a std::string
 * grown alongside.
 */
#include "operand_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(operand_text, starts_empty) {
    EXPECT_EQ(operand_text().view(), "");
}

TEST(operand_text, keeps_every_byte_in_order_across_many_growths) {
    operand_text text;
    std::string expected;
    for (int i = 0; i < 3'000'000; ++i) {
        // 7 shares no factor with 256, so 256 successive bytes are all different.
        const char byte = static_cast<char>(i * 7 % 256);  // code 0 and high bytes included
        ASSERT_TRUE(text.push_back(byte));
        expected.push_back(byte);
    }
    EXPECT_EQ(text.view(), expected);
}

}  // namespace
