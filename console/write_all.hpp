// Writing a whole piece of the transcript, on any platform.
#ifndef TOVRIN_WRITE_ALL_HPP
#define TOVRIN_WRITE_ALL_HPP

#include <cerrno>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>

// Writes all the bytes through write_some(bytes), which writes a first part of them and
// returns how many bytes it took, or the negated error number of a write that failed (a
// retry after an interruption, or a wait for room, is write_some's own business). Returns
// 0, or the error number that stopped it. A write that takes nothing of a non-empty piece
// counts as a full device (ENOSPC): trying it again could go on for ever.
template <class WriteSome>
requires std::convertible_to < std::invoke_result_t<WriteSome&, std::string_view>,
long > int write_all(std::string_view bytes, WriteSome write_some) {
    while (!bytes.empty()) {
        const long taken = write_some(bytes);
        if (taken < 0) {
            return static_cast<int>(-taken);
        }
        if (taken == 0) {
            return ENOSPC;
        }
        bytes.remove_prefix(static_cast<std::size_t>(taken));
    }
    return 0;
}

#endif
