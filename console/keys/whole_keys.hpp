// Takes a key from a terminal whole, and with it whatever key telling its end read into.
#ifndef TOVRIN_WHOLE_KEYS_HPP
#define TOVRIN_WHOLE_KEYS_HPP

#include <cstddef>

#include "key_extent.hpp"

// A few bytes kept in the order they came; a byte past its room is not kept (the grammar
// never reads more than key_extent::longest_read_past bytes past a key, so none is lost).
class key_bytes {
public:
    static constexpr std::size_t room = 2 * key_extent::longest_read_past;

    std::size_t size() const { return size_; }
    unsigned char front() const { return bytes_[0]; }
    void push_back(unsigned char byte) {
        if (size_ < room) {
            bytes_[size_++] = byte;
        }
    }
    // Keeps the newest bytes only: the last `kept` of them.
    void keep_last(std::size_t kept) { drop_front(size_ > kept ? size_ - kept : 0); }
    void drop_front(std::size_t dropped = 1) {
        for (std::size_t at = dropped; at < size_; ++at) {
            bytes_[at - dropped] = bytes_[at];
        }
        size_ -= dropped < size_ ? dropped : size_;
    }
    // Adds a byte given to a key. Only the last key_extent::longest_read_past bytes are ever
    // needed, so they are moved to the front once the room is full, not at every byte.
    void keep_newest_and_push(unsigned char byte) {
        if (size_ == room) {
            keep_last(key_extent::longest_read_past);
        }
        push_back(byte);
    }
    // Puts these bytes in front of its own.
    void put_before(const key_bytes& earlier) {
        key_bytes joined = earlier;
        for (std::size_t at = 0; at < size_; ++at) {
            joined.push_back(bytes_[at]);
        }
        *this = joined;
    }

private:
    unsigned char bytes_[room] = {};
    std::size_t size_ = 0;
};

// The most bytes that keys read into one another are begun in, as a run of keys that each
// end only by reading past them (ESC held down, a flood of emoji) is taken together: some
// seconds of such a flood, read a byte at a time, and far beyond any run typed by hand.
constexpr std::size_t longest_run_of_keys = std::size_t{1} << 20;

// Reads the rest of the key whose first byte has been read, so that nothing of it is left
// for the next program that reads the terminal. Where telling where the key ends took
// reading past it (key_extent.hpp), the bytes read past begin the next key, and that key
// is taken whole too, and so on, since a byte read from a terminal cannot be given back:
// what is left unread always begins where a key begins. Keys are begun no more once
// longest_run_of_keys bytes have been taken in all (a paste begun before that still goes
// on to its end or its cap).
//
// next_bytes(how, into, wanted) waits for the terminal's next bytes as long as a key that
// goes on `how` is waited for (key_goes_on), and puts between 1 and `wanted` of them at
// `into` (at most key_extent::most_bytes_wanted): as many as have come, and never more
// than `wanted`, since the bytes after those may be another program's. It returns how
// many it put there, or 0 if none came in that time or the input has ended, which ends
// the taking. Returns how many bytes were read.
template <class NextBytes>
std::size_t take_whole_keys(unsigned char first, key_encoding encoding, NextBytes next_bytes) {
    std::size_t read_in_all = 1;
    key_bytes read_past;  // read from the terminal, not yet given to a key
    key_bytes recent;     // the last bytes given to the key
    key_extent key(first, encoding);
    recent.push_back(first);
    for (;;) {
        while (key.wants_more()) {
            if (read_past.size() > 0) {
                const unsigned char byte = read_past.front();
                read_past.drop_front();
                key.add(byte);
                recent.keep_newest_and_push(byte);
                continue;
            }
            // Every byte of a piece is the key's (key_extent::bytes_wanted), so the key goes
            // on until the piece's last byte at the least.
            unsigned char piece[key_extent::most_bytes_wanted];
            const std::size_t got = next_bytes(key.goes_on(), piece, key.bytes_wanted());
            if (got == 0) {
                return read_in_all;
            }
            read_in_all += got;
            for (std::size_t at = 0; at < got; ++at) {
                key.add(piece[at]);
                recent.keep_newest_and_push(piece[at]);
            }
        }
        // The bytes the key was given past its end come first in what begins the next one.
        recent.keep_last(key.taken() - key.length());
        read_past.put_before(recent);
        if (read_past.size() == 0 || read_in_all >= longest_run_of_keys) {
            return read_in_all;
        }
        const unsigned char next_first = read_past.front();
        read_past.drop_front();
        key = key_extent(next_first, encoding);
        recent = key_bytes();
        recent.push_back(next_first);
    }
}

#endif
