/*
 * Runs write_all against an in-memory device whose writes can fall short, take nothing or fail.
 * Each table row gives a script of outcomes, and a lambda passes what write_all still has to send
 * to the device. The tests then compare the returned error, the bytes taken and the number of
 * writes.
 */
#include "write_all.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A device that takes, at each write, the next number of bytes of its script (at most what
// is offered), or fails with a negated error number; after the script, everything.
struct scripted_device {
    explicit scripted_device(std::vector<long> steps) : script(std::move(steps)) {}

    std::vector<long> script;
    std::size_t writes = 0;
    std::string taken;

    long write_some(std::string_view bytes) {
        // The fallback fits a 32-bit long and exceeds the text used here, so the min below takes
        // all that is offered.
        const long next = writes < script.size() ? script[writes] : 1L << 30;
        ++writes;
        // Must precede the cast below, which would turn a negative number into a huge size.
        if (next < 0) {
            return next;
        }
        const std::size_t size = std::min(bytes.size(), static_cast<std::size_t>(next));
        taken.append(bytes.substr(0, size));
        return static_cast<long>(size);
    }
};

struct write_case {
    const char* name;
    std::vector<long> script;
    int error;            // what write_all returns
    const char* written;  // of "int a=12;"
    std::size_t writes;   // how many writes it took
};

void PrintTo(const write_case& row, std::ostream* out) {
    *out << row.name;
}

// With {3, 0}, the first write takes "int" and the second takes nothing of " a=12;", hence ENOSPC
// after two writes.
const write_case write_cases[] = {
    {"all_at_once", {}, 0, "int a=12;", 1},
    {"a_byte_at_a_time", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, "int a=12;", 9},
    {"short_then_the_rest", {4}, 0, "int a=12;", 2},
    {"nothing_taken_is_a_full_device", {0}, ENOSPC, "", 1},
    {"nothing_taken_after_some", {3, 0}, ENOSPC, "int", 2},
    {"an_error_after_some", {5, -EPIPE}, EPIPE, "int a", 2},
};

class write_all_of_a_piece : public testing::TestWithParam<write_case> {};

TEST_P(write_all_of_a_piece, writes_the_rest_after_short_writes_and_stops_at_a_failure) {
    scripted_device device(GetParam().script);
    const int error =
        write_all("int a=12;", [&](std::string_view rest) { return device.write_some(rest); });
    EXPECT_EQ(error, GetParam().error);
    // A retry after a failure would show here, since the exhausted script accepts everything.
    EXPECT_EQ(device.taken, GetParam().written);
    EXPECT_EQ(device.writes, GetParam().writes);
}

INSTANTIATE_TEST_SUITE_P(devices, write_all_of_a_piece, testing::ValuesIn(write_cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(write_all_of_nothing, writes_nothing) {
    // Any write at all would fail with EIO.
    scripted_device device({-EIO});
    EXPECT_EQ(write_all("", [&](std::string_view rest) { return device.write_some(rest); }), 0);
    EXPECT_EQ(device.writes, 0u);
}

}  // namespace
