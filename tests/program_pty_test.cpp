// The real Tovrin on a pseudo-terminal, as a user at a terminal runs it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "support/child_process.hpp"

namespace {

const std::string program = TOVRIN_PROGRAM;

// The terminal's line discipline turns each line feed into CR LF on the way out.
constexpr const char* full_transcript = "int a=12;\r\nchar x='+';\r\nint b=30;\r\nsum=42;x";

TEST(program_at_a_terminal, takes_a_pasted_burst_and_restores_the_terminal_exactly) {
    pty_child tovrin(program);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("12\r+30\rx");
    const int status = tovrin.wait();
    EXPECT_EQ(tovrin.output(), full_transcript);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

TEST(program_at_a_terminal, loses_no_key_typed_before_it_was_ready) {
    pty_child tovrin(program);
    tovrin.type("12\r+30\rx");  // most likely still in the terminal's line mode, and echoed
    const int status = tovrin.wait();
    EXPECT_TRUE(tovrin.output().ends_with("sum=42;x")) << tovrin.output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(program_at_a_terminal, shows_each_piece_before_it_waits_for_the_next_key) {
    pty_child tovrin(program);
    const struct {
        const char* key;
        const char* shown;
    } steps[] = {{"1", "int a=1"}, {"2", "12"}, {"\r", ";\r\nchar x='"}, {"+", "+';\r\nint b="},
                 {"3", "3"},       {"0", "30"}, {"\n", ";\r\nsum=42;"},  {"x", "x"}};
    ASSERT_TRUE(tovrin.read_until("int a="));
    for (const auto& step : steps) {
        tovrin.type(step.key);
        EXPECT_TRUE(tovrin.read_until(step.shown)) << "after key " << step.key;
    }
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), full_transcript);
}

TEST(program_at_a_terminal, reads_keys_unprocessed_but_keeps_output_processing_and_signals) {
    pty_child tovrin(program);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(tovrin.read_until("int a="));
    const termios during = tovrin.attributes();
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | INLCR | IGNCR | IXON), 0u);
    EXPECT_EQ(during.c_lflag & ISIG, before.c_lflag & ISIG);
    EXPECT_EQ(during.c_oflag, before.c_oflag);
    EXPECT_EQ(during.c_cc[VMIN], 1);
    EXPECT_EQ(during.c_cc[VTIME], 0);
    // Keys that a terminal would otherwise act on arrive as keys: ^S, ^V and ^O.
    tovrin.type("\x13\x16\x0f\r\r\r.");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=\x13\x16\x0f;\r\nchar x='\r';\r\nint b=;\r\nsum=;.");
}

void no_core_files() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

struct interruption {
    const char* name;
    const char* key;  // typed at the terminal, or
    int sent;         // sent with kill()
    int ends_by;
};

const interruption interruptions[] = {
    {"ctrl_c", "\x03", 0, SIGINT},          {"ctrl_backslash", "\x1c", 0, SIGQUIT},
    {"sigterm", nullptr, SIGTERM, SIGTERM}, {"sighup", nullptr, SIGHUP, SIGHUP},
    {"sigpipe", nullptr, SIGPIPE, SIGPIPE},
};

void PrintTo(const interruption& row, std::ostream* out) {
    *out << row.name;
}

class interrupted_at_a_terminal : public testing::TestWithParam<interruption> {};

TEST_P(interrupted_at_a_terminal, ends_by_the_signal_with_the_terminal_restored) {
    pty_child tovrin(program, no_core_files);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("4");
    ASSERT_TRUE(tovrin.read_until("4"));
    if (GetParam().key != nullptr) {
        tovrin.type(GetParam().key);
    } else {
        kill(tovrin.pid(), GetParam().sent);
    }
    const int status = tovrin.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), GetParam().ends_by);
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

INSTANTIATE_TEST_SUITE_P(signals, interrupted_at_a_terminal, testing::ValuesIn(interruptions),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(program_at_a_terminal, restores_it_when_its_output_pipe_closes) {
    pty_child tovrin(program, output_to_a_pipe_nobody_reads);
    const termios before = tovrin.initial_attributes();
    const int status = tovrin.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

void interrupt_ignored() {
    signal(SIGINT, SIG_IGN);
}

TEST(program_at_a_terminal, leaves_an_inherited_ignored_interrupt_ignored) {
    pty_child tovrin(program, interrupt_ignored);
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("1");
    ASSERT_TRUE(tovrin.read_until("1"));
    tovrin.type("\x03");  // the terminal flushes keys not yet read when it signals
    tovrin.type("\r+2\r.");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=1;\r\nchar x='+';\r\nint b=2;\r\nsum=3;.");
}

TEST(program_at_a_terminal, ends_promptly_when_the_terminal_goes_away) {
    pty_child tovrin(program);
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("12");
    ASSERT_TRUE(tovrin.read_until("12"));
    tovrin.hang_up();
    const int status = tovrin.wait();
    ASSERT_NE(status, -1) << "still running after the hang-up";
    // Ended by the hang-up signal, or, when its read saw the hang-up first, by the failed
    // write of the rest of the transcript.
    const bool by_sighup = WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP;
    const bool by_write_error = WIFEXITED(status) && WEXITSTATUS(status) == 1;
    EXPECT_TRUE(by_sighup || by_write_error) << status;
}

void hangup_ignored() {
    signal(SIGHUP, SIG_IGN);
}

TEST(program_at_a_terminal, with_hangups_ignored_ends_promptly_when_the_terminal_goes_away) {
    pty_child tovrin(program, hangup_ignored);
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.hang_up();
    const int status = tovrin.wait();
    ASSERT_NE(status, -1) << "still running after the hang-up";
    // Input ended, and then the rest of the transcript could not be written either.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

bool in_key_mode(const termios& attributes) {
    return (attributes.c_lflag & ICANON) == 0;
}

TEST(program_as_a_job, suspends_with_the_terminal_restored_and_resumes_in_key_mode) {
    pty_child tovrin(program, nullptr, pty_child::mode::as_job);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(tovrin.read_until("int a="));
    ASSERT_TRUE(in_key_mode(tovrin.attributes()));
    tovrin.type("12");
    ASSERT_TRUE(tovrin.read_until("12"));

    tovrin.type("\x1a");  // Ctrl-Z
    ASSERT_TRUE(tovrin.wait_until_stopped());
    // Measured the moment the shell hears of the stop, before any shell could mend it.
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));

    tovrin.bring_to_foreground();
    // The key mode comes back once the program runs again (until then the terminal is the
    // user's, and would echo keys itself).
    const auto deadline = std::chrono::steady_clock::now() + step_deadline;
    while (!in_key_mode(tovrin.attributes()) && std::chrono::steady_clock::now() < deadline) {
        usleep(1000);
    }
    ASSERT_TRUE(in_key_mode(tovrin.attributes()));
    tovrin.type("3\r+30\rx");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=123;\r\nchar x='+';\r\nint b=30;\r\nsum=153;x");
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

}  // namespace
