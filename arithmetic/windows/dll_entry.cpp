// The library's load and unload entry. Velmora keeps no state, so it accepts every attach
// and detach, of processes and threads alike, and does nothing else.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
