// Which record the runtime's reader returned, found from the records noted before it read
// and those left after it.
#include "console_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

INPUT_RECORD key(bool down, char16_t unit, WORD virtual_key = 0) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
    record.Event.KeyEvent.uChar.UnicodeChar = static_cast<wchar_t>(unit);
    return record;
}

// A key's press and its release.
std::vector<INPUT_RECORD> typed(char16_t unit, WORD virtual_key = 0) {
    return {key(true, unit, virtual_key), key(false, unit, virtual_key)};
}

std::vector<INPUT_RECORD> operator+(std::vector<INPUT_RECORD> one,
                                    const std::vector<INPUT_RECORD>& other) {
    one.insert(one.end(), other.begin(), other.end());
    return one;
}

struct returned_case {
    const char* name;
    std::vector<INPUT_RECORD> noted;  // before the reader read
    std::size_t taken;                // how many of them the reader took
    std::vector<INPUT_RECORD> later;  // records that came after they were noted
    int returned;                     // which noted record it returned, or -1 for none known
};

void PrintTo(const returned_case& row, std::ostream* out) {
    *out << row.name;
}

const std::vector<INPUT_RECORD> grinning_face = typed(0xD83D) + typed(0xDE00);
const std::vector<INPUT_RECORD> f5 = typed(0, VK_F5);
const std::vector<INPUT_RECORD> typeahead = typed(u'l') + typed(u's');

const returned_case returned_cases[] = {
    {"the_first_press", grinning_face + typeahead, 1, {}, 0},
    {"the_only_press_its_release_still_to_come", {key(true, u'q')}, 1, {}, 0},
    {"the_key_after_a_press_passed_over", f5 + grinning_face + typeahead, 3, {}, 2},
    {"the_key_after_two_presses_passed_over", f5 + typed(0, VK_HOME) + grinning_face, 5, {}, 4},
    {"the_same_with_records_that_came_after", f5 + grinning_face, 3, typeahead, 2},
    // The reader took the last record noted, and what came after it is the key's rest.
    {"the_last_noted_with_records_that_came_after", f5 + std::vector{key(true, 0xD83D)}, 3,
     std::vector{key(false, 0xD83D)} + typed(0xDE00), 2},
    // The same key twice: the first of them, which is the one whose followers are left.
    {"the_first_of_two_same_keys", typed(u'q') + typed(u'q'), 1, {}, 0},
    {"none_taken", grinning_face + typeahead, 0, {}, -1},
    {"none_taken_of_a_press_alone", {key(true, u'q')}, 0, {}, -1},
    {"more_taken_than_noted", f5, 2, grinning_face, -1},
};

class record_returned_of : public testing::TestWithParam<returned_case> {};

TEST_P(record_returned_of, is_the_last_taken_where_it_was_noted) {
    const returned_case& row = GetParam();
    static records_before_reader before;
    before.count = static_cast<DWORD>(row.noted.size());
    for (std::size_t at = 0; at < row.noted.size(); ++at) {
        before.records[at] = row.noted[at];
    }
    std::vector<INPUT_RECORD> all = row.noted + row.later;
    const std::vector<INPUT_RECORD> left(all.begin() + static_cast<long>(row.taken), all.end());
    const INPUT_RECORD* returned =
        record_returned(before, left.data(), static_cast<DWORD>(left.size()));
    EXPECT_EQ(returned == nullptr ? -1 : static_cast<int>(returned - before.records), row.returned);
}

INSTANTIATE_TEST_SUITE_P(records, record_returned_of, testing::ValuesIn(returned_cases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
