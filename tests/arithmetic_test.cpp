/*
 * Checks the four arithmetic functions on single pairs and then against each other. A table of
 * pairs with expected results drives one parameterised test, so each row runs as a test of its
 * own, named after its two operands. A second test needs no expected results: it pairs a list of
 * edge values with itself and checks that one function takes back what another did.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <velmora/arithmetic.hpp>

namespace {

struct case_row {
    int a;
    int b;
    int sum;         // add
    int difference;  // unadd
    int product;     // aadd
    int quotient;    // unaadd
};

// Each row checks all four entry points on one pair, edges of wrap-around and truncation
// included; the last rows are the two pairs outside unaadd's contract.
constexpr case_row arithmetic_cases[] = {
    {2, 3, 5, -1, 6, 0},
    {-4, 6, 2, -10, -24, 0},
    {7, 2, 9, 5, 14, 3},
    {-7, 2, -5, -9, -14, -3},
    {7, -2, 5, 9, -14, -3},
    {-7, -2, -9, -5, 14, 3},
    {0, 5, 5, -5, 0, 0},
    {INT_MAX, 1, INT_MIN, INT_MAX - 1, INT_MAX, INT_MAX},
    {INT_MIN, 1, INT_MIN + 1, INT_MAX, INT_MIN, INT_MIN},
    {INT_MIN, INT_MIN, 0, 0, 0, 1},
    {INT_MAX, INT_MAX, -2, 0, 1, 1},
    {INT_MAX, INT_MIN, -1, -1, INT_MIN, 0},
    {65536, 65536, 131072, 0, 0, 1},
    {46341, 46341, 92682, 0, -2147479015, 1},
    {INT_MIN, 2, INT_MIN + 2, INT_MAX - 1, 0, -1073741824},
    {INT_MIN, -1, INT_MAX, INT_MIN + 1, INT_MIN, INT_MIN},
    {123, 0, 123, 123, 0, 0},
    {INT_MIN, 0, INT_MIN, INT_MIN, 0, 0},
};

void PrintTo(const case_row& row, std::ostream* out) {
    *out << row.a << ", " << row.b;
}

class arithmetic : public testing::TestWithParam<case_row> {};

TEST_P(arithmetic, gives_the_wrapped_result_of_each_operation) {
    const case_row& row = GetParam();
    EXPECT_EQ(add(row.a, row.b), row.sum);
    EXPECT_EQ(unadd(row.a, row.b), row.difference);
    EXPECT_EQ(aadd(row.a, row.b), row.product);
    EXPECT_EQ(unaadd(row.a, row.b), row.quotient);
}

// A name a person reads: the pair, with the limits and signs in words (a_min_b_minus_1).
std::string operand_name(int value) {
    if (value == INT_MAX) {
        return "max";
    }
    // INT_MIN must be caught before the negation below, because -INT_MIN does not fit in an int.
    // The sign becomes a word since GoogleTest accepts only letters, digits and underscores here.
    if (value == INT_MIN) {
        return "min";
    }
    return value < 0 ? "minus_" + std::to_string(-value) : std::to_string(value);
}

// Names must be unique within the suite, so a pair may stand in the table only once.
INSTANTIATE_TEST_SUITE_P(edges, arithmetic, testing::ValuesIn(arithmetic_cases),
                         [](const auto& row) {
                             return "a_" + operand_name(row.param.a) + "_b_" +
                                    operand_name(row.param.b);
                         });

TEST(arithmetic_inverses, unadd_undoes_add_and_unaadd_undoes_aadd_even_across_the_wrap) {
    const int values[] = {0, 1, -1, 2, -7, 1000, 65535, -65536, INT_MAX, INT_MIN, INT_MAX - 3};
    for (const int a : values) {
        for (const int b : values) {
            EXPECT_EQ(unadd(add(a, b), b), a) << a << ", " << b;
            const long long exact_product = static_cast<long long>(a) * b;
            // A wrapped product has lost its high bits and cannot be divided back: -65536 times
            // -65536 gives 0.
            if (b != 0 && exact_product >= INT_MIN && exact_product <= INT_MAX) {
                EXPECT_EQ(unaadd(aadd(a, b), b), a) << a << ", " << b;
            }
        }
    }
}

}  // namespace
