#include <climits>
#include <velmora/arithmetic.hpp>

// Signed overflow is undefined, unsigned arithmetic wraps, and since C++20 converting an
// unsigned value back to int is defined as modulo 2^32: so sums, differences and products
// are done unsigned and read back as signed.
namespace {
constexpr unsigned as_bits(int value) {
    return static_cast<unsigned>(value);
}
constexpr int as_signed(unsigned bits) {
    return static_cast<int>(bits);
}
}  // namespace

int add(int a, int b) {
    return as_signed(as_bits(a) + as_bits(b));
}

int unadd(int a, int b) {
    return as_signed(as_bits(a) - as_bits(b));
}

int aadd(int a, int b) {
    return as_signed(as_bits(a) * as_bits(b));
}

int unaadd(int a, int b) {
    if (b == 0) {
        return 0;
    }
    if (b == -1) {
        return unadd(0, a);  // -a, wrapping for INT_MIN where the quotient does not fit
    }
    return a / b;
}
