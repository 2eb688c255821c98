// A program of someone else's that uses Velmora: all four entry points, results checked.
#include <climits>
#include <cstdio>
#include <velmora/arithmetic.hpp>

int main() {
    const bool right = add(2, 3) == 5 && add(INT_MAX, 1) == INT_MIN && unadd(2, 3) == -1 &&
                       aadd(-4, 6) == -24 && aadd(65536, 65536) == 0 && unaadd(-7, 2) == -3 &&
                       unaadd(7, 0) == 0;
    std::puts(right ? "all four entry points agree" : "wrong results");
    return right ? 0 : 1;
}
