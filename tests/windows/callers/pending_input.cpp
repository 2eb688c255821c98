// Runs a program on this console and waits for it to end, then lists the input records left
// waiting in the console's input buffer, one a line, and leaves them there: what the program
// left behind for the next one to read. A key record is "down" or "up" with its UTF-16 code
// unit; any other record is named by its kind. Then "end". The exit status is the program's.
//
// Usage: pending_input.exe PROGRAM
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int run(const wchar_t* program) {
    std::wstring command = L"\"";
    command += program;
    command += L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("cannot start the program (error %lu)\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

void list_pending_records() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD records[512];
    DWORD count = 0;
    if (!PeekConsoleInputW(input, records, 512, &count)) {
        std::printf("no console input\n");
        return;
    }
    for (DWORD at = 0; at < count; ++at) {
        const INPUT_RECORD& record = records[at];
        if (record.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            std::printf("%s U+%04X\n", key.bKeyDown ? "down" : "up",
                        static_cast<unsigned>(key.uChar.UnicodeChar));
        } else {
            std::printf("event %u\n", static_cast<unsigned>(record.EventType));
        }
    }
    std::printf("end\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::printf("usage: pending_input.exe PROGRAM\n");
        return 2;
    }
    const int status = run(argv[1]);
    std::fflush(stdout);
    list_pending_records();
    return status;
}
