// The key records of a Windows console's input buffer, read with the console's own API
// around the runtime's key reader.
#ifndef TOVRIN_CONSOLE_RECORDS_HPP
#define TOVRIN_CONSOLE_RECORDS_HPP

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The records that were pending in the console's input buffer just before the runtime's
// reader took a key.
struct records_before_reader {
    static constexpr DWORD most = 256;
    INPUT_RECORD records[most];
    DWORD count = 0;
};

// Waits until the first record in the console's input buffer is a key press that the
// runtime's reader may return, dropping the records before it that the reader passes over
// anyway (key releases, mouse, focus, menu and window events, and presses of Shift, Ctrl,
// Alt and the lock keys alone), and then until the runtime says that its reader has a key
// to return (reader_has_key, the runtime's _kbhit), for as long as a key's rest on its way
// is waited for (key_waits.hpp): the reader passes over some presses that give no
// character, which ones depending on the runtime, and returns the key after them. Then
// notes every record pending, for drop_rest_of_key. The records stay, for the reader.
void note_records_before_reader(HANDLE input, int (*reader_has_key)(),
                                records_before_reader& before);

// Once the runtime's reader has taken a key, finds the record that it returned: the reader
// takes records from the front of the buffer, passing over some presses that give no
// character (which ones depends on the runtime), and stops after the one it returns, so the
// records left are those noted after that one. Then drops the records after it that are the
// rest of the same key (key_units.hpp): its character's low half and what joins an emoji,
// waiting for each as long as the key goes on; then the releases of its keys. Every other
// record stays for the next program: the keys typed ahead. Where the reader took none of
// the records noted, or more, nothing is dropped.
void drop_rest_of_key(HANDLE input, const records_before_reader& before);

// The record that the reader returned, of those noted before it read, given the records left
// after it: the first one it may have returned whose followers, all of them, are the first
// records left. The reader stops at the first press it returns, so the first such record is
// the one. None where the reader took none of them (it returned the second code of a
// two-code key, which it keeps to itself), or more than were noted.
const INPUT_RECORD* record_returned(const records_before_reader& before, const INPUT_RECORD* left,
                                    DWORD left_count);

#endif
