#include "console_records.hpp"

#include "key_units.hpp"
#include "key_waits.hpp"

namespace {

// The most records looked at for the rest of one key: an emoji sequence of the most
// characters, each of two halves, each half a press and a release.
constexpr DWORD records_looked_at = 4 * key_extent::longest_emoji_sequence + 8;

bool is_key_press(const INPUT_RECORD& record) {
    return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown;
}

bool is_key_release(const INPUT_RECORD& record) {
    return record.EventType == KEY_EVENT && !record.Event.KeyEvent.bKeyDown;
}

// A press of a key that only changes others, which the runtime's reader passes over.
bool is_modifier_alone(const KEY_EVENT_RECORD& key) {
    if (key.uChar.UnicodeChar != 0) {
        return false;
    }
    switch (key.wVirtualKeyCode) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

void drop_records(HANDLE input, DWORD count) {
    INPUT_RECORD dropped[16];
    while (count > 0) {
        DWORD read = 0;
        const DWORD now = count < 16 ? count : 16;
        if (!ReadConsoleInputW(input, dropped, now, &read) || read == 0) {
            return;
        }
        count -= read;
    }
}

// Waits until the console holds more than `count` records, for at most `ms` milliseconds.
bool more_records_within(HANDLE input, DWORD count, DWORD ms) {
    const ULONGLONG until = GetTickCount64() + ms;
    for (;;) {
        DWORD pending = 0;
        if (!GetNumberOfConsoleInputEvents(input, &pending)) {
            return false;
        }
        if (pending > count) {
            return true;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= until) {
            return false;
        }
        if (pending == 0) {
            if (WaitForSingleObject(input, static_cast<DWORD>(until - now)) != WAIT_OBJECT_0) {
                return false;
            }
        } else {
            // The records already looked at keep the console's handle signalled: look again
            // in a moment.
            Sleep(10);
        }
    }
}

}  // namespace

char16_t next_key_press(HANDLE input) {
    for (;;) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!PeekConsoleInputW(input, &record, 1, &count)) {
            return 0;
        }
        if (count == 0) {
            if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0) {
                return 0;
            }
            continue;
        }
        if (is_key_press(record) && !is_modifier_alone(record.Event.KeyEvent)) {
            return static_cast<char16_t>(record.Event.KeyEvent.uChar.UnicodeChar);
        }
        drop_records(input, 1);
    }
}

void drop_rest_of_key(HANDLE input, char16_t first) {
    static INPUT_RECORD records[records_looked_at];
    key_units key(first);
    DWORD peeked = 0;
    DWORD looked_at = 0;
    DWORD presses_fed = 0;
    DWORD key_records = 0;  // how many of the first records are the key's
    while (key.wants_more() && looked_at < records_looked_at) {
        if (looked_at == peeked) {
            if (!more_records_within(input, peeked, static_cast<DWORD>(wait_ms(key.goes_on()))) ||
                !PeekConsoleInputW(input, records, records_looked_at, &peeked) ||
                peeked <= looked_at) {
                break;
            }
        }
        const INPUT_RECORD& record = records[looked_at++];
        if (!is_key_press(record)) {
            continue;
        }
        key.add(static_cast<char16_t>(record.Event.KeyEvent.uChar.UnicodeChar));
        if (key.units_after_first() == ++presses_fed) {
            key_records = looked_at;
        }
    }
    drop_records(input, key_records);
    // The releases of the key's own presses come after them.
    for (;;) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!PeekConsoleInputW(input, &record, 1, &count) || count == 0 ||
            !is_key_release(record)) {
            return;
        }
        drop_records(input, 1);
    }
}
