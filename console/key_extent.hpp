// Where one key ends in the bytes that a terminal sends for it.
#ifndef TOVRIN_KEY_EXTENT_HPP
#define TOVRIN_KEY_EXTENT_HPP

#include <cstddef>

// Fed the bytes of one key in order, says whether the key goes on. A key is one byte; or a
// UTF-8 character, of as many bytes as its lead byte says (each further one a continuation
// byte); or an escape sequence: ESC [ with parameter bytes up to a final byte 0x40-0x7E
// (arrows, Delete, most function keys), ESC O and one byte (F1 to F4, and arrows in
// application mode), or ESC and one other byte (a key typed with Alt). A byte that cannot
// continue the key it is given to ends it; so does a sequence grown past any real key.
class key_extent {
public:
    explicit key_extent(unsigned char first);

    // Whether the key has more bytes to come.
    bool wants_more() const { return state_ != state::ended; }
    // Takes the key's next byte.
    void add(unsigned char byte);

private:
    enum class state { ended, utf8_continuation, after_escape, control_sequence, single_shift };
    static constexpr std::size_t longest_key = 32;

    state state_ = state::ended;
    std::size_t continuations_left_ = 0;
    std::size_t length_ = 1;
};

#endif
