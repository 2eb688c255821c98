// Any bytes as the keys of one dialogue, ending anywhere: the dialogue never crashes, reads
// no key past the closing one, and writes the transcript that an independent model of it
// predicts, piece by piece.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue.hpp"
#include "reference_conversion.hpp"
#include "support/scripted_console.hpp"

namespace {

// The keys of one operand from at, up to Enter or the end; at moves past the Enter.
std::string_view take_operand(std::string_view keys, std::size_t& at) {
    const std::size_t end = std::min(keys.find_first_of("\r\n", at), keys.size());
    const std::string_view operand = keys.substr(at, end - at);
    at = end < keys.size() ? end + 1 : end;
    return operand;
}

// The sum or difference, exactly in 64 bits, then its low 32 bits as a signed value.
std::string expected_result(char operator_key, std::int64_t a, std::int64_t b) {
    std::int64_t exact;
    if (operator_key == '+' || operator_key == '*') {
        exact = a + b;
    } else if (operator_key == '-' || operator_key == '/') {
        exact = a - b;
    } else {
        return "";
    }
    const auto low_bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(exact));
    const std::int64_t wrapped =
        low_bits >= 0x80000000u ? std::int64_t{low_bits} - 0x100000000 : std::int64_t{low_bits};
    return std::to_string(wrapped);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view keys(reinterpret_cast<const char*>(data), size);

    std::size_t at = 0;
    const std::string_view a = take_operand(keys, at);
    const bool has_operator = at < keys.size();
    const std::string_view operator_key = has_operator ? keys.substr(at++, 1) : "";
    const std::string_view b = take_operand(keys, at);
    const std::string_view closing_key = at < keys.size() ? keys.substr(at++, 1) : "";

    std::string expected = "int a=";
    expected.append(a).append(";\nchar x='").append(operator_key).append("';\nint b=");
    expected.append(b).append(";\nsum=");
    if (has_operator) {
        expected += expected_result(operator_key[0], reference_value(a), reference_value(b));
    }
    expected.append(";").append(closing_key);

    scripted_console console(codes_of(keys));
    const dialogue_end end = run_dialogue(console);
    if (end != dialogue_end::completed || console.transcript != expected ||
        console.keys_read() != at) {
        std::abort();
    }
    return 0;
}
