#include "dialogue.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/dialogue_table.hpp"
#include "support/scripted_console.hpp"

namespace {

struct dialogue_case {
    std::string name;
    std::vector<int> keys;
    std::string transcript;
    std::size_t keys_read;
};

// Every dialogue of the table that the real program is run on, and the cases that only a
// key reader can produce: codes above 0xFF, of which only the low eight bits count.
std::vector<dialogue_case> dialogue_cases() {
    std::vector<dialogue_case> all;
    for (const scripted_dialogue& row : load_dialogue_table(DIALOGUE_TABLE)) {
        all.push_back({row.name, codes_of(row.keys), row.transcript,
                       row.keys.size() - row.left_unread.size()});
    }
    all.push_back({"low_eight_bits_of_each_code",
                   {0x131, '\r', 0x12B, 0x132, '\r', 'x'},
                   "int a=1;\nchar x='+';\nint b=2;\nsum=3;x",
                   6});
    all.push_back({"code_above_0xff_whose_low_bits_are_enter_ends_an_operand",
                   {'7', 0x10D, '-', '2', 0x20A, 'x'},
                   "int a=7;\nchar x='-';\nint b=2;\nsum=5;x",
                   6});
    return all;
}

void PrintTo(const dialogue_case& row, std::ostream* out) {
    *out << row.name;
}

class dialogue : public testing::TestWithParam<dialogue_case> {};

TEST_P(dialogue, writes_the_whole_transcript_and_reads_no_key_past_the_closing_one) {
    scripted_console console(GetParam().keys);
    EXPECT_EQ(run_dialogue(console), dialogue_end::completed);
    EXPECT_EQ(console.transcript, GetParam().transcript);
    EXPECT_EQ(console.keys_read(), GetParam().keys_read);
}

INSTANTIATE_TEST_SUITE_P(keys, dialogue, testing::ValuesIn(dialogue_cases()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
