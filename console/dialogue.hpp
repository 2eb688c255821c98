#ifndef TOVRIN_DIALOGUE_HPP
#define TOVRIN_DIALOGUE_HPP

#include "console_io.hpp"

// Runs the whole console dialogue once: the first operand, the operator key, the second
// operand, the result and the closing key, written as
//   int a=12;
//   char x='+';
//   int b=30;
//   sum=42;
// The keys + and * give the sum of the operands, - and / their difference; any other key
// (and input that ended before the operator key) gives no result. Input that ends ends the
// current operand as Enter does, and the rest of the transcript is still written.
// Exceptions from the console (and std::bad_alloc from a growing operand) pass through.
void run_dialogue(console_io& console);

#endif
