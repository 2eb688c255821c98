/*
 * Computes the number that run_dialogue prints after sum=; an empty optional leaves that place
 * blank.
 */
#include "dialogue.hpp"

#include <velmora/arithmetic.hpp>

#include "operand_value.hpp"

std::optional<int> result_of(int operator_key, std::string_view a, std::string_view b) {
    // Tested before the mask below, which would turn -1 into 0xFF, an ordinary key byte.
    if (operator_key == end_of_input) {
        return std::nullopt;
    }
    switch (static_cast<char>(operator_key & 0xFF)) {
        case '+':
        case '*':
            return add(operand_value(a), operand_value(b));
        case '-':
        case '/':
            return unadd(operand_value(a), operand_value(b));
        default:
            return std::nullopt;
    }
}
