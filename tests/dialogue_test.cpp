#include "dialogue.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Keys from a script; the transcript into a string. Its echoing reader echoes a key's low
// eight bits into the same transcript, as the runtime's echoing reader does on the screen.
class scripted_console final {
public:
    explicit scripted_console(std::vector<int> keys) : keys_(std::move(keys)) {}

    int key() { return next < keys_.size() ? keys_[next++] : end_of_input; }
    int echoed_key() {
        const int code = key();
        if (code != end_of_input) {
            transcript.push_back(static_cast<char>(code & 0xFF));
        }
        return code;
    }
    void write(std::string_view bytes) { transcript.append(bytes); }

    std::string transcript;
    std::size_t next = 0;

private:
    std::vector<int> keys_;
};

std::vector<int> codes_of(std::string_view keys) {
    std::vector<int> codes;
    for (const char key : keys) {
        codes.push_back(static_cast<unsigned char>(key));
    }
    return codes;
}

struct dialogue_case {
    const char* name;
    std::vector<int> keys;
    std::string transcript;
    std::size_t keys_read;
};

using namespace std::string_literals;

const dialogue_case cases[] = {
    {"sum", codes_of("12\r+30\rx"), "int a=12;\nchar x='+';\nint b=30;\nsum=42;x", 8},
    {"line_feed_ends_operands", codes_of("12\n+30\nx"),
     "int a=12;\nchar x='+';\nint b=30;\nsum=42;x", 8},
    {"empty_operands_are_zero", codes_of("\r+\r "), "int a=;\nchar x='+';\nint b=;\nsum=0; ", 4},
    {"star_gives_the_sum", codes_of("12\r*30\rx"), "int a=12;\nchar x='*';\nint b=30;\nsum=42;x",
     8},
    {"slash_gives_the_difference", codes_of("7\r/2\rx"), "int a=7;\nchar x='/';\nint b=2;\nsum=5;x",
     6},
    {"negative_difference", codes_of("-5\r-3\rx"), "int a=-5;\nchar x='-';\nint b=3;\nsum=-8;x", 7},
    {"other_key_gives_no_result", codes_of("3\rq4\rx"), "int a=3;\nchar x='q';\nint b=4;\nsum=;x",
     6},
    {"enter_as_operator", codes_of("1\r\r2\rx"), "int a=1;\nchar x='\r';\nint b=2;\nsum=;x", 6},
    {"backspace_is_kept_like_any_key", codes_of("12\b3\r+0\rx"),
     "int a=12\b3;\nchar x='+';\nint b=0;\nsum=12;x", 9},
    {"texts_convert_as_far_as_they_read", codes_of("12abc\r+ 7\rx"),
     "int a=12abc;\nchar x='+';\nint b= 7;\nsum=19;x", 11},
    {"sign_rules", codes_of("--5\r++7\rx"), "int a=--5;\nchar x='+';\nint b=+7;\nsum=7;x", 9},
    {"code_zero_is_stored_and_ends_the_number",
     {'1', 0, '2', '\r', '+', '5', '\r', 'x'},
     "int a=1\0"
     "2;\nchar x='+';\nint b=5;\nsum=6;x"s,
     8},
    {"low_eight_bits_of_each_code",
     {0x131, '\r', 0x12B, 0x132, '\r', 'x'},
     "int a=1;\nchar x='+';\nint b=2;\nsum=3;x",
     6},
    {"several_codes_of_one_operator_key_feed_operand_b",
     {'9', '\r', 0xE0, 0x48, '1', '\r', 'x'},
     "int a=9;\nchar x='\xe0';\nint b=H1;\nsum=;x",
     7},
    {"wraps_past_the_largest_value", codes_of("2147483647\r+1\rx"),
     "int a=2147483647;\nchar x='+';\nint b=1;\nsum=-2147483648;x", 15},
    {"out_of_range_text_saturates_then_wraps", codes_of("-99999999999\r-1\rx"),
     "int a=-99999999999;\nchar x='-';\nint b=1;\nsum=2147483647;x", 17},
    {"keys_after_the_closing_key_are_left", codes_of("1\r+1\rxyz"),
     "int a=1;\nchar x='+';\nint b=1;\nsum=2;x", 6},
    {"input_ends_at_once", {}, "int a=;\nchar x='';\nint b=;\nsum=;", 0},
    {"input_ends_in_operand_a", codes_of("12"), "int a=12;\nchar x='';\nint b=;\nsum=;", 2},
    {"input_ends_before_the_operator", codes_of("12\r"), "int a=12;\nchar x='';\nint b=;\nsum=;",
     3},
    {"input_ends_after_the_operator", codes_of("12\r+"), "int a=12;\nchar x='+';\nint b=;\nsum=12;",
     4},
    {"input_ends_in_operand_b", codes_of("12\r+3"), "int a=12;\nchar x='+';\nint b=3;\nsum=15;", 5},
    {"input_ends_before_the_closing_key", codes_of("12\r-3\r"),
     "int a=12;\nchar x='-';\nint b=3;\nsum=9;", 6},
};

void PrintTo(const dialogue_case& row, std::ostream* out) {
    *out << row.name;
}

class dialogue : public testing::TestWithParam<dialogue_case> {};

TEST_P(dialogue, writes_the_whole_transcript_and_reads_no_key_past_the_closing_one) {
    scripted_console console(GetParam().keys);
    EXPECT_EQ(run_dialogue(console), dialogue_end::completed);
    EXPECT_EQ(console.transcript, GetParam().transcript);
    EXPECT_EQ(console.next, GetParam().keys_read);
}

INSTANTIATE_TEST_SUITE_P(keys, dialogue, testing::ValuesIn(cases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
