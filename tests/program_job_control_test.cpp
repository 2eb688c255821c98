// The real Tovrin as a job of an interactive shell: stopped, continued in the background,
// brought back, and ended while it is stopped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/child_exec.hpp"
#include "support/program_under_test.hpp"
#include "support/pty_child.hpp"

namespace {

// The key mode comes back once the program runs again (until then the terminal is the
// shell's, and would echo keys itself).
bool key_mode_comes_back(const pty_child& tovrin) {
    const auto deadline = std::chrono::steady_clock::now() + step_deadline;
    while (!in_key_mode(tovrin.attributes()) && std::chrono::steady_clock::now() < deadline) {
        usleep(1000);
    }
    return in_key_mode(tovrin.attributes());
}

TEST(program_as_a_job, suspends_with_the_terminal_restored_and_resumes_in_key_mode_each_time) {
    pty_child tovrin(program, nullptr, pty_child::mode::as_job);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(tovrin.read_until("int a="));
    ASSERT_TRUE(in_key_mode(tovrin.attributes()));
    tovrin.type("12");
    ASSERT_TRUE(tovrin.read_until("12"));

    // The second Ctrl-Z finds the same handling as the first.
    for (const char* key : {"3", "4"}) {
        tovrin.type("\x1a");  // Ctrl-Z
        ASSERT_TRUE(tovrin.wait_until_stopped()) << "before key " << key;
        // Measured the moment the shell hears of the stop, before the shell mends it.
        EXPECT_TRUE(same_attributes(tovrin.attributes_when_stopped(), before)) << key;
        tovrin.bring_to_foreground();
        ASSERT_TRUE(key_mode_comes_back(tovrin)) << key;
        tovrin.type(key);
        ASSERT_TRUE(tovrin.read_until(key));
    }
    tovrin.type("\r+30\rx");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=1234;\r\nchar x='+';\r\nint b=30;\r\nsum=1264;x");
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

// Whether the terminal sends UTF-8 (its IUTF8 flag) is read again each time the program
// takes the terminal: a user may change it at the prompt while the job is stopped. The
// closing key ü (C3 BC) comes in two pieces 250 ms apart: where the terminal says it sends
// UTF-8, the character under way is waited for; where it does not, C3 may be a Latin-1 letter,
// waited on only a moment, and BC is left for the next reader.
struct utf8_change_case {
    const char* name;
    std::vector<bool> utf8_at_each_stop;
    const char* left_unread;
};

const utf8_change_case utf8_changes[] = {
    {"turned_off", {false}, "\xbc"},
    {"turned_off_then_on_again", {false, true}, ""},
};

class program_as_a_job_at_a_changed_terminal : public testing::TestWithParam<utf8_change_case> {};

TEST_P(program_as_a_job_at_a_changed_terminal, reads_its_utf8_flag_again_after_each_stop) {
    pty_child tovrin(program, nullptr, pty_child::mode::as_job);
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("1\r+2\r");
    ASSERT_TRUE(tovrin.read_until("sum=3;"));
    for (const bool utf8 : GetParam().utf8_at_each_stop) {
        tovrin.type("\x1a");  // Ctrl-Z
        ASSERT_TRUE(tovrin.wait_until_stopped());
        tovrin.set_utf8_at_the_prompt(utf8);
        tovrin.bring_to_foreground();
        ASSERT_TRUE(key_mode_comes_back(tovrin));
    }
    tovrin.type("\xc3");
    usleep(250 * 1000);
    tovrin.type("\xbc");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()),
              testing::PrintToString(std::string(GetParam().left_unread)));
}

INSTANTIATE_TEST_SUITE_P(iutf8, program_as_a_job_at_a_changed_terminal,
                         testing::ValuesIn(utf8_changes),
                         [](const auto& row) { return std::string(row.param.name); });

// Ways a job leaves the foreground and comes back, each ending with the job in the
// foreground and its terminal in key mode again. While the job is in the background, the
// terminal is the shell's: at each stop there it must still be in the shell's prompt mode.
struct job_control_case {
    const char* name;
    pty_child::mode start;
    void (*interrupt)(pty_child&);  // stops the job, or nullptr when it starts stopped
    bool via_background;            // continued with bg first, then stopped by its read
    const char* transcript;         // for the keys 1 (if not started stopped), then 2\r+3\r.
};

void stop_with_ctrl_z(pty_child& tovrin) {
    tovrin.type("\x1a");
}

void stop_from_outside(pty_child& tovrin) {
    kill(tovrin.job_pid(), SIGSTOP);
}

constexpr const char* after_a_stop = "int a=12;\r\nchar x='+';\r\nint b=3;\r\nsum=15;.";

const job_control_case job_control_cases[] = {
    {"sigstop_from_outside_then_fg", pty_child::mode::as_job, stop_from_outside, false,
     after_a_stop},
    {"started_in_the_background_then_fg", pty_child::mode::as_background_job, nullptr, false,
     "int a=2;\r\nchar x='+';\r\nint b=3;\r\nsum=5;."},
    {"ctrl_z_then_bg_then_fg", pty_child::mode::as_job, stop_with_ctrl_z, true, after_a_stop},
    {"sigstop_from_outside_then_bg_then_fg", pty_child::mode::as_job, stop_from_outside, true,
     after_a_stop},
};

void PrintTo(const job_control_case& row, std::ostream* out) {
    *out << row.name;
}

class program_under_job_control : public testing::TestWithParam<job_control_case> {};

TEST_P(program_under_job_control, goes_on_in_key_mode_in_the_foreground) {
    const job_control_case& how = GetParam();
    pty_child tovrin(program, nullptr, how.start);
    const termios before = tovrin.initial_attributes();
    const termios prompt = tovrin.shell_prompt_attributes();
    ASSERT_TRUE(tovrin.read_until("int a="));
    if (how.interrupt != nullptr) {
        ASSERT_TRUE(in_key_mode(tovrin.attributes()));
        tovrin.type("1");
        ASSERT_TRUE(tovrin.read_until("1"));
        how.interrupt(tovrin);
    }
    ASSERT_TRUE(tovrin.wait_until_stopped());
    if (how.interrupt == nullptr) {
        EXPECT_TRUE(same_attributes(tovrin.attributes_when_stopped(), prompt))
            << "touched from the background at its start";
    }
    if (how.via_background) {
        tovrin.continue_in_background();
        ASSERT_TRUE(tovrin.wait_until_stopped()) << "a background read must stop it";
        EXPECT_TRUE(same_attributes(tovrin.attributes_when_stopped(), prompt))
            << "touched from the background";
    }
    tovrin.bring_to_foreground();
    ASSERT_TRUE(key_mode_comes_back(tovrin));
    tovrin.type("2\r+3\r.");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), how.transcript);
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

INSTANTIATE_TEST_SUITE_P(stops, program_under_job_control, testing::ValuesIn(job_control_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// A job that is stopped and then ended with kill %1 ends in the background, while the
// shell waits at its prompt: the terminal stays in the shell's prompt mode.
struct ending_in_the_background {
    const char* name;
    void (*interrupt)(pty_child&);
    bool via_background;  // continued with bg first, then stopped by its read
};

void PrintTo(const ending_in_the_background& row, std::ostream* out) {
    *out << row.name;
}

const ending_in_the_background endings_in_the_background[] = {
    {"sigstop_from_outside", stop_from_outside, false},
    {"sigstop_from_outside_then_bg", stop_from_outside, true},
    {"ctrl_z", stop_with_ctrl_z, false},
    {"ctrl_z_then_bg", stop_with_ctrl_z, true},
};

class program_ended_in_the_background : public testing::TestWithParam<ending_in_the_background> {};

TEST_P(program_ended_in_the_background, leaves_the_shell_its_terminal) {
    pty_child tovrin(program, nullptr, pty_child::mode::as_job);
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("12");
    ASSERT_TRUE(tovrin.read_until("12"));
    GetParam().interrupt(tovrin);
    ASSERT_TRUE(tovrin.wait_until_stopped());
    if (GetParam().via_background) {
        tovrin.continue_in_background();
        ASSERT_TRUE(tovrin.wait_until_stopped()) << "a background read must stop it";
    }
    tovrin.kill_stopped_job();
    const int status = tovrin.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(same_attributes(tovrin.attributes(), tovrin.shell_prompt_attributes()))
        << "the shell's prompt mode was changed";
}

INSTANTIATE_TEST_SUITE_P(stops, program_ended_in_the_background,
                         testing::ValuesIn(endings_in_the_background),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
