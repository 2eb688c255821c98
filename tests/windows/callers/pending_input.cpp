// Runs a program on this console and waits for it to end, then lists the input records left
// waiting in the console's input buffer, one a line, and leaves them there: what the program
// left behind for the next one to read. A key record is "down" or "up" with its UTF-16 code
// unit; any other record is named by its kind. Then "end". The exit status is the program's.
//
// Usage: pending_input.exe PROGRAM [RECORD...]
//
// The RECORDs, if any, are written to the console's input buffer while the program runs, in
// their order, as a keyboard would give them (WriteConsoleInputW), so that a test can give
// keys that no terminal sends apart, or apart in time:
//   U+XXXX           a key press with that UTF-16 code unit, and its release
//   shift, ctrl      a press of that key alone (no character), and up-shift, up-ctrl its
//                    release
//   pause:N          N milliseconds before the next record
//   when-waiting     until the program has taken every record written so far (it waits for
//                    its next key), and then 200 ms more
// Once the program has ended, a when-waiting waits no more: the records left are written,
// and then listed with the rest.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct writer_script {
    int count;
    wchar_t** records;
    std::atomic<bool> program_ended{false};
};

INPUT_RECORD key_record(bool down, WORD virtual_key, wchar_t unit) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = down;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtual_key;
    key.uChar.UnicodeChar = unit;
    return record;
}

void write_records(const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    if (!records.empty() && !WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records.data(),
                                                static_cast<DWORD>(records.size()), &written)) {
        std::printf("cannot write the records (error %lu)\n", GetLastError());
    }
}

// Writes the script's records, the runs between pauses and waits each in one write.
DWORD WINAPI write_script(void* parameter) {
    const writer_script& script = *static_cast<writer_script*>(parameter);
    std::vector<INPUT_RECORD> run;
    for (int at = 0; at < script.count; ++at) {
        const std::wstring word = script.records[at];
        unsigned unit = 0;
        unsigned ms = 0;
        if (std::swscanf(word.c_str(), L"U+%x", &unit) == 1) {
            run.push_back(key_record(true, 0, static_cast<wchar_t>(unit)));
            run.push_back(key_record(false, 0, static_cast<wchar_t>(unit)));
        } else if (word == L"shift" || word == L"up-shift") {
            run.push_back(key_record(word == L"shift", VK_SHIFT, 0));
        } else if (word == L"ctrl" || word == L"up-ctrl") {
            run.push_back(key_record(word == L"ctrl", VK_CONTROL, 0));
        } else if (std::swscanf(word.c_str(), L"pause:%u", &ms) == 1) {
            write_records(run);
            run.clear();
            Sleep(ms);
        } else if (word == L"when-waiting") {
            write_records(run);
            run.clear();
            DWORD pending = 1;
            while (!script.program_ended &&
                   GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &pending) &&
                   pending > 0) {
                Sleep(10);
            }
            Sleep(200);
        } else {
            std::printf("no such record: %ls\n", word.c_str());
        }
    }
    write_records(run);
    return 0;
}

int run(const wchar_t* program, writer_script& script) {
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
    HANDLE writer = nullptr;
    if (script.count > 0) {
        writer = CreateThread(nullptr, 0, write_script, &script, 0, nullptr);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    script.program_ended = true;
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (writer != nullptr) {
        WaitForSingleObject(writer, INFINITE);
        CloseHandle(writer);
    }
    return static_cast<int>(status);
}

void list_pending_records() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    static INPUT_RECORD records[512];
    DWORD count = 0;
    // A peek, not a count: Wine's console reads what its terminal was sent only when it is
    // asked for records.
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
    if (argc < 2) {
        std::printf("usage: pending_input.exe PROGRAM [RECORD...]\n");
        return 2;
    }
    writer_script script{argc - 2, argv + 2};
    const int status = run(argv[1], script);
    std::fflush(stdout);
    list_pending_records();
    return status;
}
