// The key grammar fed as the terminal's reader feeds it.
#ifndef TESTS_FIRST_KEY_HPP
#define TESTS_FIRST_KEY_HPP

#include <cstddef>
#include <string_view>

#include "key_extent.hpp"

// How many bytes of the stream the key at its start has, fed as a reader feeds it: a byte at
// a time while the key wants more and the stream has bytes.
inline std::size_t length_of_first_key(std::string_view stream,
                                       key_encoding encoding = key_encoding::utf8) {
    key_extent key(static_cast<unsigned char>(stream[0]), encoding);
    std::size_t taken = 1;
    while (key.wants_more() && taken < stream.size()) {
        key.add(static_cast<unsigned char>(stream[taken++]));
    }
    return key.length();
}

#endif
