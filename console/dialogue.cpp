#include "dialogue.hpp"

#include <charconv>
#include <iterator>
#include <optional>
#include <velmora/arithmetic.hpp>

#include "operand_text.hpp"
#include "operand_value.hpp"

namespace {

// Reads keys into the operand text, echoing each, until Enter (CR or LF, neither echoed nor
// kept) or the end of input. Every other code is kept as its low eight bits, unfiltered.
void enter_operand(console_io& console, operand_text& text) {
    for (;;) {
        const int code = console.key();
        if (code == end_of_input) {
            return;
        }
        const char byte = static_cast<char>(code & 0xFF);
        if (byte == '\r' || byte == '\n') {
            return;
        }
        console.write(std::string_view(&byte, 1));
        text.push_back(byte);
    }
}

// The result for the operator key, or none for a key that is not an operator. The operands
// are converted only here, when there is a result to compute.
std::optional<int> result_of(int operator_key, const operand_text& a, const operand_text& b) {
    if (operator_key == end_of_input) {
        return std::nullopt;
    }
    switch (static_cast<char>(operator_key & 0xFF)) {
        case '+':
        case '*':
            return add(operand_value(a.view()), operand_value(b.view()));
        case '-':
        case '/':
            return unadd(operand_value(a.view()), operand_value(b.view()));
        default:
            return std::nullopt;
    }
}

void write_decimal(console_io& console, int value) {
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    console.write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace

void run_dialogue(console_io& console) {
    operand_text a;
    operand_text b;

    console.write("int a=");
    enter_operand(console, a);
    console.write(";\nchar x='");
    const int operator_key = console.echoed_key();
    console.write("';\nint b=");
    enter_operand(console, b);
    console.write(";\nsum=");
    if (const auto result = result_of(operator_key, a, b)) {
        write_decimal(console, *result);
    }
    console.write(";");
    console.echoed_key();
}
