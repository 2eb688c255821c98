// The Velmora arithmetic entry points: pure functions of two 32-bit signed integers.
//
// Every function may be called from any thread at any time; none keeps state, allocates,
// checks its arguments or reports an error. Each is exported under the platform's C++
// decoration of its signature, so callers bind to the signature, not a bare name: the
// Itanium names on Linux (_Z3addii for add), Visual C++'s on Windows (?add@@YAHHH@Z).
// The same header serves GCC, Clang and Visual C++.
#ifndef VELMORA_ARITHMETIC_HPP
#define VELMORA_ARITHMETIC_HPP

// The functions have C++ linkage: a C program could declare them, but not link with them.
#ifndef __cplusplus
#error "velmora/arithmetic.hpp is a C++ header: Velmora is a library for C++ callers"
#endif

#include <velmora/export.hpp>

// On Windows the calling convention is spelled out: __cdecl is the default, but a caller
// built with another default (/Gz, /Gr, /Gv) would otherwise expect __stdcall, __fastcall
// or __vectorcall functions under other decorated names, and not find them in the DLL.
#if defined(_WIN32)
#define VELMORA_CALL __cdecl
#else
#define VELMORA_CALL
#endif

// a + b, wrapped modulo 2^32: add(INT_MAX, 1) == INT_MIN.
VELMORA_EXPORT int VELMORA_CALL add(int a, int b);

// a - b, wrapped modulo 2^32: unadd(INT_MIN, 1) == INT_MAX. Undoes add.
VELMORA_EXPORT int VELMORA_CALL unadd(int a, int b);

// a * b, the low 32 bits of the exact product: aadd(65536, 65536) == 0.
VELMORA_EXPORT int VELMORA_CALL aadd(int a, int b);

// a / b truncated toward zero: unaadd(-7, 2) == -3. Undoes aadd where the product did not
// wrap. At the two points where the quotient is not a 32-bit value the result is defined
// all the same: unaadd(a, 0) == 0, and unaadd(INT_MIN, -1) == INT_MIN (the quotient 2^31
// wrapped, as add, unadd and aadd wrap).
VELMORA_EXPORT int VELMORA_CALL unaadd(int a, int b);

#endif
