#include "operand_value.hpp"

#include <climits>

namespace {
// The white space of the C locale, which is what atoi skips.
constexpr bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

int operand_value(std::string_view text) {
    auto at = text.begin();
    while (at != text.end() && is_space(*at)) {
        ++at;
    }
    bool negative = false;
    if (at != text.end() && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    // Accumulate the magnitude in a wider type and stop growing it at the first value past
    // the limit, so any number of digits is read without overflow.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; at != text.end() && is_digit(*at); ++at) {
        if (magnitude <= limit) {
            magnitude = magnitude * 10 + (*at - '0');
        }
    }
    if (magnitude > limit) {
        magnitude = limit;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}
