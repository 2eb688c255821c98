// A second, independent reading of operand texts, to check the program's against: the
// digits are kept as a decimal string of any length, and only then compared with the
// limits, where the program accumulates a number and caps it as it goes.
#ifndef FUZZ_REFERENCE_CONVERSION_HPP
#define FUZZ_REFERENCE_CONVERSION_HPP

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

inline std::int64_t reference_value(std::string_view text) {
    // atoi reads a zero-terminated string: nothing after a code 0 counts.
    text = text.substr(0, text.find('\0'));
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    std::string digits;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
        if (!(digits.empty() && text[at] == '0')) {
            digits.push_back(text[at]);
        }
        ++at;
    }
    const std::string limit = negative ? "2147483648" : "2147483647";
    const bool beyond =
        digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
    const std::string magnitude = beyond ? limit : (digits.empty() ? "0" : digits);
    const std::int64_t value = std::stoll(magnitude);
    return negative ? -value : value;
}

#endif
