// A program of the Visual C++ ABI that uses Velmora.dll through Velmora.lib, as a Visual
// Studio project does: built by clang for the build's machine (i686- or
// x86_64-pc-windows-msvc) and linked by lld-link, with no C runtime and no SDK, so it has
// its own entry point and only ExitProcess from kernel32. It exits 0 only if all four
// functions give the right result at their limits.
#include <velmora/arithmetic.hpp>

extern "C" __declspec(dllimport) void __stdcall ExitProcess(unsigned status);

namespace {
constexpr int largest = 2147483647;
constexpr int smallest = -largest - 1;

// Each check has a bit of its own in the exit status, so a failure says which one it was.
unsigned failures() {
    const bool checks[] = {
        add(2, 3) == 5,      add(largest, 1) == smallest,
        unadd(2, 3) == -1,   unadd(smallest, 1) == largest,
        aadd(-4, 6) == -24,  aadd(65536, 65536) == 0,
        unaadd(-7, 2) == -3, unaadd(smallest, -1) == smallest,
        unaadd(7, 0) == 0,
    };
    unsigned failed = 0;
    for (unsigned i = 0; i < sizeof checks / sizeof checks[0]; ++i) {
        if (!checks[i]) {
            failed |= 1u << i;
        }
    }
    return failed;
}
}  // namespace

extern "C" void start() {
    ExitProcess(failures());
}
