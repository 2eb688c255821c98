// Any bytes as what a terminal sent after a closing key's first byte, in either encoding:
// the grammar never counts more bytes as the key's than it took, never reads further past a
// key than its reader keeps room for, keeps its caps, and never wants bytes at once that
// run past the key's end; the reader that takes keys whole asks for no byte twice, asks
// for no more at once than the grammar wants, and ends within its bound.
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

// The bytes that the key wants at once, where it wants more than one (a single byte may be
// the next key's), are all its own, whatever they are: it wants more until the last of
// them, and counts every one as its.
void check_bytes_wanted(key_extent key, const std::uint8_t* rest, std::size_t size) {
    const std::size_t wanted = key.bytes_wanted();
    require(key.wants_more() ? wanted >= 1 && wanted <= key_extent::most_bytes_wanted
                             : wanted == 0);
    for (std::size_t at = 0; wanted > 1 && at < wanted && at < size; ++at) {
        require(key.wants_more());
        key.add(rest[at]);
        require(key.length() == key.taken());
    }
}

void check_one_key(const std::uint8_t* data, std::size_t size, key_encoding encoding) {
    key_extent key(data[0], encoding);
    check_bytes_wanted(key, data + 1, size - 1);
    for (std::size_t at = 1; at < size && key.wants_more(); ++at) {
        key.add(data[at]);
        check_bytes_wanted(key, data + at + 1, size - at - 1);
        require(key.length() <= key.taken() && key.taken() == at + 1);
        require(key.taken() - key.length() <= key_extent::longest_read_past);
        require(key.taken() <= longest_key);
        require((key.goes_on() == key_goes_on::ended) == !key.wants_more());
    }
}

// The reader given the bytes in pieces of every size up to what it asks for, as a terminal
// gives what has come: short pieces where a byte's low bits say so.
void check_whole_keys(const std::uint8_t* data, std::size_t size, key_encoding encoding) {
    std::size_t next = 1;
    const std::size_t read = take_whole_keys(
        data[0], encoding, [&](key_goes_on how, unsigned char* into, std::size_t wanted) {
            require(how != key_goes_on::ended);
            require(wanted >= 1 && wanted <= key_extent::most_bytes_wanted);
            std::size_t got = 0;
            const std::size_t piece = next < size ? 1 + data[next] % wanted : 0;
            while (got < piece && next < size) {
                into[got++] = data[next++];
            }
            return got;
        });
    require(read == next);
    require(read <= longest_run_of_keys + longest_key);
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
