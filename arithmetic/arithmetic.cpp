#include <velmora/arithmetic.hpp>

// Signed overflow is undefined, unsigned arithmetic wraps, and since C++20 converting an
// unsigned value back to int is defined as modulo 2^32: so sums, differences and products
// are done unsigned and read back as signed. No function calls another through its
// exported name: that call would go through a symbol a program can interpose, and the
// functions must depend on their arguments alone.
namespace {
constexpr unsigned as_bits(int value) {
    return static_cast<unsigned>(value);
}
constexpr int as_signed(unsigned bits) {
    return static_cast<int>(bits);
}
}  // namespace

int VELMORA_CALL add(int a, int b) {
    return as_signed(as_bits(a) + as_bits(b));
}

int VELMORA_CALL unadd(int a, int b) {
    return as_signed(as_bits(a) - as_bits(b));
}

int VELMORA_CALL aadd(int a, int b) {
    return as_signed(as_bits(a) * as_bits(b));
}

int VELMORA_CALL unaadd(int a, int b) {
    if (b == 0) {
        return 0;
    }
    if (b == -1) {
        return as_signed(0u - as_bits(a));  // -a, wrapping for INT_MIN, whose quotient does not fit
    }
    return a / b;
}
