#include "console_records.hpp"

#include <cstring>

#include "key_units.hpp"
#include "key_waits.hpp"

namespace {

// The most records looked at for the rest of one key: an emoji sequence of the most
// characters, each of two halves, each half a press and a release.
constexpr DWORD records_looked_at = 4 * key_extent::longest_emoji_sequence + 8;

// How often a wait for a key's next record looks again, and a wait for a key that the
// runtime's reader returns.
constexpr DWORD look_again_ms = 5;
constexpr DWORD reader_looks_again_ms = 10;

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

// A record that the runtime's reader may return: a key press, not of a modifier alone.
bool may_be_returned(const INPUT_RECORD& record) {
    return is_key_press(record) && !is_modifier_alone(record.Event.KeyEvent);
}

bool same_record(const INPUT_RECORD& one, const INPUT_RECORD& other) {
    if (one.EventType != other.EventType) {
        return false;
    }
    if (one.EventType != KEY_EVENT) {
        return std::memcmp(&one.Event, &other.Event, sizeof one.Event) == 0;
    }
    const KEY_EVENT_RECORD& a = one.Event.KeyEvent;
    const KEY_EVENT_RECORD& b = other.Event.KeyEvent;
    return a.bKeyDown == b.bKeyDown && a.wRepeatCount == b.wRepeatCount &&
           a.wVirtualKeyCode == b.wVirtualKeyCode && a.wVirtualScanCode == b.wVirtualScanCode &&
           a.uChar.UnicodeChar == b.uChar.UnicodeChar && a.dwControlKeyState == b.dwControlKeyState;
}

// Whether the records from `from` on, of those noted, are the first records left now.
bool followed_by(const records_before_reader& before, DWORD from, const INPUT_RECORD* left,
                 DWORD left_count) {
    if (before.count - from > left_count) {
        return false;
    }
    for (DWORD at = from; at < before.count; ++at) {
        if (!same_record(before.records[at], left[at - from])) {
            return false;
        }
    }
    return true;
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

// Peeks the console's records until it holds more than `count`, for at most `ms`
// milliseconds; says whether it came to. Each look is a peek, which asks the console for its
// records: Wine's console reads what its terminal was sent when a program asks for records,
// and a count of them alone may not see it yet.
bool peek_more_within(HANDLE input, INPUT_RECORD* records, DWORD room, DWORD count, DWORD ms,
                      DWORD& peeked) {
    const ULONGLONG until = GetTickCount64() + ms;
    for (;;) {
        if (!PeekConsoleInputW(input, records, room, &peeked)) {
            return false;
        }
        if (peeked > count) {
            return true;
        }
        if (GetTickCount64() >= until) {
            return false;
        }
        Sleep(look_again_ms);
    }
}

// Drops the records at the front of the buffer that are the rest of the key whose first
// record had this unit, then the releases after them.
void drop_rest_of_key_after(HANDLE input, char16_t first) {
    static INPUT_RECORD records[records_looked_at];
    key_units key(first);
    DWORD peeked = 0;
    DWORD looked_at = 0;
    DWORD presses_fed = 0;
    DWORD key_records = 0;  // how many of the first records are the key's
    while (key.wants_more() && looked_at < records_looked_at) {
        if (looked_at == peeked) {
            DWORD now = 0;
            if (!peek_more_within(input, records, records_looked_at, peeked,
                                  static_cast<DWORD>(wait_ms(key.goes_on())), now)) {
                break;
            }
            peeked = now;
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

}  // namespace

const INPUT_RECORD* record_returned(const records_before_reader& before, const INPUT_RECORD* left,
                                    DWORD left_count) {
    if (before.count == 0 || followed_by(before, 0, left, left_count)) {
        return nullptr;
    }
    for (DWORD taken = 1; taken <= before.count; ++taken) {
        if (may_be_returned(before.records[taken - 1]) &&
            followed_by(before, taken, left, left_count)) {
            return &before.records[taken - 1];
        }
    }
    return nullptr;
}

void note_records_before_reader(HANDLE input, int (*reader_has_key)(),
                                records_before_reader& before) {
    before.count = 0;
    for (;;) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!PeekConsoleInputW(input, &record, 1, &count)) {
            return;
        }
        if (count == 0) {
            if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0) {
                return;
            }
            continue;
        }
        if (may_be_returned(record)) {
            break;
        }
        drop_records(input, 1);
    }
    // The press first may be one that the reader passes over: then the key that it returns
    // is still to come, and is noted only once it has come. But a runtime's word on it need
    // not match its reader (Wine's says nothing of an arrow, which its reader returns), so
    // this waits only as long as for a key's rest on its way. (The console's handle stays
    // signalled while records are pending, so this looks again in a while.)
    const ULONGLONG until = GetTickCount64() + wait_ms(key_goes_on::must);
    while (!reader_has_key() && GetTickCount64() < until) {
        Sleep(reader_looks_again_ms);
    }
    if (!PeekConsoleInputW(input, before.records, records_before_reader::most, &before.count)) {
        before.count = 0;
    }
}

void drop_rest_of_key(HANDLE input, const records_before_reader& before) {
    static INPUT_RECORD left[records_before_reader::most];
    DWORD left_count = 0;
    if (!PeekConsoleInputW(input, left, records_before_reader::most, &left_count)) {
        return;
    }
    const INPUT_RECORD* returned = record_returned(before, left, left_count);
    if (returned != nullptr) {
        drop_rest_of_key_after(input,
                               static_cast<char16_t>(returned->Event.KeyEvent.uChar.UnicodeChar));
    }
}
