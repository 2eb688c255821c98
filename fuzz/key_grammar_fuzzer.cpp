// Any bytes as what a terminal sent after a closing key's first byte, in either encoding:
// the grammar never counts more bytes as the key's than it took, never reads further past a
// key than its reader keeps room for, keeps its caps, and the reader that takes keys whole
// asks for no byte twice and ends within its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "key_extent.hpp"
#include "whole_keys.hpp"

namespace {

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The most bytes one key can take: a paste at its cap with its last character finished,
// and the byte that shows the text is past it.
constexpr std::size_t longest_key = key_extent::longest_paste + 4;

void check_one_key(const std::uint8_t* data, std::size_t size, key_encoding encoding) {
    key_extent key(data[0], encoding);
    for (std::size_t at = 1; at < size && key.wants_more(); ++at) {
        key.add(data[at]);
        require(key.length() <= key.taken() && key.taken() == at + 1);
        require(key.taken() - key.length() <= key_extent::longest_read_past);
        require(key.taken() <= longest_key);
        require((key.goes_on() == key_goes_on::ended) == !key.wants_more());
    }
}

void check_whole_keys(const std::uint8_t* data, std::size_t size, key_encoding encoding) {
    std::size_t next = 1;
    const std::size_t read = take_whole_keys(data[0], encoding, [&](key_goes_on how) {
        require(how != key_goes_on::ended);
        return next < size ? static_cast<int>(data[next++]) : -1;
    });
    require(read == next);
    require(read <= key_extent::longest_paste + longest_key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    for (const key_encoding encoding : {key_encoding::utf8, key_encoding::undeclared}) {
        check_one_key(data, size, encoding);
        check_whole_keys(data, size, encoding);
    }
    return 0;
}
