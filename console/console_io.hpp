// The console as the dialogue sees it: a key reader and the transcript's output.
#ifndef TOVRIN_CONSOLE_IO_HPP
#define TOVRIN_CONSOLE_IO_HPP

#include <concepts>
#include <string_view>

// What a key reader returns once no further key can be had (input closed, terminal gone).
inline constexpr int end_of_input = -1;

// A console the dialogue can run on:
//   key()         waits for one key and returns its code, without echo; end_of_input once
//                 input has ended, and on every call after that;
//   echoed_key()  the same, with the key echoed by the reader (nothing at end_of_input);
//   closing_key() the same for the key that ends the dialogue, of which nothing may be left
//                 for the next program to read: where one key comes as several codes, all of
//                 them are taken (only the first is echoed, and returned);
//   write(bytes)  writes the bytes to the transcript, visible before the next key is read.
// A console that cannot write keeps that to itself, for its owner to report, and then
// reads no further key, so that the dialogue ends at once.
template <class T>
concept console_io = requires(T& console, std::string_view bytes) {
    { console.key() } -> std::same_as<int>;
    { console.echoed_key() } -> std::same_as<int>;
    { console.closing_key() } -> std::same_as<int>;
    console.write(bytes);
};

// echoed_key() for a console whose key reader does not echo: the key, then its echo
// written to the transcript like any other output.
template <console_io Console>
int key_echoed_by_writing(Console& console) {
    const int code = console.key();
    if (code != end_of_input) {
        const char byte = static_cast<char>(code);
        console.write(std::string_view(&byte, 1));
    }
    return code;
}

#endif
