// Lists the input records waiting in the console's input buffer, one a line, and leaves them
// there: what a program that ended left behind for the next one to read. A key record is
// "down" or "up" with its UTF-16 code unit (and its virtual key); any other record is named
// by its kind. After the records, "end".
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <vector>

int main() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(input, &count)) {
        std::printf("no console\n");
        return 2;
    }
    std::vector<INPUT_RECORD> records(count > 0 ? count : 1);
    DWORD read = 0;
    if (count > 0 && !PeekConsoleInputW(input, records.data(), count, &read)) {
        std::printf("no peek\n");
        return 2;
    }
    for (DWORD at = 0; at < read; ++at) {
        const INPUT_RECORD& record = records[at];
        if (record.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            std::printf("%s U+%04X vk=%u repeat=%u\n", key.bKeyDown ? "down" : "up",
                        static_cast<unsigned>(key.uChar.UnicodeChar),
                        static_cast<unsigned>(key.wVirtualKeyCode),
                        static_cast<unsigned>(key.wRepeatCount));
        } else {
            std::printf("event %u\n", static_cast<unsigned>(record.EventType));
        }
    }
    std::printf("end\n");
    return 0;
}
