// The key records of a Windows console's input buffer, read with the console's own API
// around the runtime's key reader.
#ifndef TOVRIN_CONSOLE_RECORDS_HPP
#define TOVRIN_CONSOLE_RECORDS_HPP

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// Waits until the first record in the console's input buffer is a key press that the
// runtime's reader returns, dropping the records before it that the reader passes over
// anyway (key releases, mouse, focus, menu and window events, and presses of Shift, Ctrl,
// Alt and the lock keys alone); returns that key's UTF-16 code unit, 0 for a key without a
// character (an arrow, a function key). The record stays, for the reader.
char16_t next_key_press(HANDLE input);

// Once the runtime's reader has taken the key press whose unit that was, drops the records
// after it that are the rest of the same key (key_units.hpp): its character's low half and
// what joins an emoji, waiting for each as long as the key goes on; then the releases of
// its keys. Every other record stays for the next program: the keys typed ahead.
void drop_rest_of_key(HANDLE input, char16_t first);

#endif
