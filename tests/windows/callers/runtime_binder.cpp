// A program that binds Velmora.dll at run time, by the decorated names of the functions'
// signatures (Visual C++'s, the platform's own), as LoadLibrary and GetProcAddress callers
// do. It prints what it found wrong, if anything, and exits 0 only if nothing was.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <climits>
#include <cstdio>

namespace {

using entry_point = int(__cdecl*)(int, int);

struct call {
    const char* name;
    int a;
    int b;
    int result;
};

const call calls[] = {
    {"?add@@YAHHH@Z", INT_MAX, 1, INT_MIN},     {"?unadd@@YAHHH@Z", 2, 3, -1},
    {"?aadd@@YAHHH@Z", 65536, 65536, 0},        {"?unaadd@@YAHHH@Z", -7, 2, -3},
    {"?unaadd@@YAHHH@Z", INT_MIN, -1, INT_MIN}, {"?unaadd@@YAHHH@Z", 7, 0, 0},
};

// Names the DLL must not export: the GNU compiler's own decorations, and bare names.
const char* const absent[] = {"_Z3addii", "_Z5unaddii", "_Z4aaddii", "_Z6unaaddii", "add"};

}  // namespace

int main() {
    const HMODULE library = LoadLibraryA("Velmora.dll");
    if (library == nullptr) {
        std::printf("Velmora.dll not loaded: error %lu\n", GetLastError());
        return 1;
    }
    int wrong = 0;
    for (const call& c : calls) {
        const auto function =
            reinterpret_cast<entry_point>(reinterpret_cast<void*>(GetProcAddress(library, c.name)));
        if (function == nullptr) {
            std::printf("%s not found\n", c.name);
            ++wrong;
        } else if (const int got = function(c.a, c.b); got != c.result) {
            std::printf("%s(%d, %d) gave %d, not %d\n", c.name, c.a, c.b, got, c.result);
            ++wrong;
        }
    }
    for (const char* name : absent) {
        if (GetProcAddress(library, name) != nullptr) {
            std::printf("%s is exported\n", name);
            ++wrong;
        }
    }
    FreeLibrary(library);
    return wrong == 0 ? 0 : 1;
}
