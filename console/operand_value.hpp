#ifndef TOVRIN_OPERAND_VALUE_HPP
#define TOVRIN_OPERAND_VALUE_HPP

#include <string_view>

// The value of an operand text, read as atoi reads a zero-terminated string: leading white
// space skipped, one optional sign, then decimal digits up to the first other byte (a code 0
// included); no digits there gives 0. A value beyond the 32-bit range saturates at INT_MAX
// or INT_MIN, on every platform alike.
int operand_value(std::string_view text);

#endif
