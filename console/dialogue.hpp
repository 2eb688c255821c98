#ifndef TOVRIN_DIALOGUE_HPP
#define TOVRIN_DIALOGUE_HPP

#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>

#include "console_io.hpp"
#include "operand_text.hpp"

// How a run of the dialogue ended: it ran to its end, or an operand could not grow.
enum class dialogue_end { completed, out_of_memory };

// The result for the operator key (only its low eight bits count) and the two operand
// texts: the sum for + and *, the difference for - and /, none for any other key or for
// end_of_input. The texts are converted only here, when there is a result to compute.
std::optional<int> result_of(int operator_key, std::string_view a, std::string_view b);

namespace dialogue_detail {

// Reads keys into the operand text, echoing each, until Enter (CR or LF, neither echoed nor
// kept) or the end of input. Every other code is kept as its low eight bits, unfiltered.
// False if the text could not grow.
template <console_io Console>
bool enter_operand(Console& console, operand_text& text) {
    for (;;) {
        const int code = console.key();
        if (code == end_of_input) {
            return true;
        }
        const char byte = static_cast<char>(code & 0xFF);
        if (byte == '\r' || byte == '\n') {
            return true;
        }
        console.write(std::string_view(&byte, 1));
        if (!text.push_back(byte)) {
            return false;
        }
    }
}

template <console_io Console>
void write_decimal(Console& console, int value) {
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    console.write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace dialogue_detail

// Runs the whole console dialogue once: the first operand, the operator key, the second
// operand, the result and the closing key, written as
//   int a=12;
//   char x='+';
//   int b=30;
//   sum=42;
// followed by the echo of the closing key. Input that ends ends the current operand as
// Enter does, and the rest of the transcript is still written. When an operand cannot
// grow, the dialogue stops there.
template <console_io Console>
dialogue_end run_dialogue(Console& console) {
    using dialogue_detail::enter_operand;
    operand_text a;
    operand_text b;

    console.write("int a=");
    if (!enter_operand(console, a)) {
        return dialogue_end::out_of_memory;
    }
    console.write(";\nchar x='");
    const int operator_key = console.echoed_key();
    console.write("';\nint b=");
    if (!enter_operand(console, b)) {
        return dialogue_end::out_of_memory;
    }
    console.write(";\nsum=");
    if (const auto result = result_of(operator_key, a.view(), b.view())) {
        dialogue_detail::write_decimal(console, *result);
    }
    console.write(";");
    console.closing_key();
    return dialogue_end::completed;
}

#endif
