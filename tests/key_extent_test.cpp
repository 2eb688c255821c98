#include "key_extent.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// How many bytes of the stream the key at its start takes, fed as a reader feeds it: a
// byte at a time while the key wants more and the stream has bytes.
std::size_t length_of_first_key(std::string_view stream) {
    key_extent key(static_cast<unsigned char>(stream[0]));
    std::size_t taken = 1;
    while (key.wants_more() && taken < stream.size()) {
        key.add(static_cast<unsigned char>(stream[taken++]));
    }
    return taken;
}

struct key_case {
    const char* name;
    std::string stream;  // the key, then whatever was typed after it
    std::size_t key_length;
};

void PrintTo(const key_case& row, std::ostream* out) {
    *out << row.name;
}

const key_case key_cases[] = {
    {"plain_letter", "qz", 1},
    {"enter", "\rz", 1},
    {"up_arrow", "\x1b[Az", 3},
    {"delete", "\x1b[3~z", 4},
    {"shift_f5_with_parameters", "\x1b[15;2~z", 7},
    {"f1_single_shift", "\x1bOPz", 3},
    {"alt_x", "\x1bxz", 2},
    {"lone_escape_at_the_end", "\x1b", 1},
    {"two_byte_utf8", "\xc3\xbcz", 2},
    {"three_byte_utf8",
     "\xe2\x82\xac"
     "z",
     3},
    {"four_byte_utf8", "\xf0\x9f\x98\x80z", 4},
    {"utf8_cut_short_by_a_plain_byte", "\xe2z", 2},
    {"stray_continuation_byte", "\xbcz", 1},
    {"byte_utf8_never_uses", "\xffz", 1},
    {"control_sequence_cut_by_a_control_byte", "\x1b[1\rz", 4},
    {"endless_parameters_stop_at_the_longest_key", "\x1b[" + std::string(100, '1'), 32},
};

class key_extent_of : public testing::TestWithParam<key_case> {};

TEST_P(key_extent_of, takes_the_whole_key_and_nothing_after_it) {
    EXPECT_EQ(length_of_first_key(GetParam().stream), GetParam().key_length);
}

INSTANTIATE_TEST_SUITE_P(keys, key_extent_of, testing::ValuesIn(key_cases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
