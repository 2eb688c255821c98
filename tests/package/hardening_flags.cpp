// Compiled with the flags every file of the project gets: says which hardening options are
// not in effect, and fails if any is missing. (The checked buffer functions are invisible
// in the binaries, because every buffer access in them is proven safe when compiled.)
#include <cstdio>

int main() {
    int missing = 0;
#if !defined(_FORTIFY_SOURCE) || _FORTIFY_SOURCE < 2
    std::puts("_FORTIFY_SOURCE=2 is not in effect");
    ++missing;
#endif
#if !defined(__SSP_STRONG__) && !defined(__SSP_ALL__)
    std::puts("the stack protector is not in effect");
    ++missing;
#endif
#if !defined(__pie__) && !defined(__PIE__)
    std::puts("code is not position-independent");
    ++missing;
#endif
    return missing == 0 ? 0 : 1;
}
