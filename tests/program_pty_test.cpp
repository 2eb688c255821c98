// The real Tovrin on a pseudo-terminal, as a user at a terminal runs it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// The keys, the usual signals, and those that are easy to forget: every signal whose
// default action ends the process, the real-time ones included, restores the terminal.
const interruption interruptions[] = {
    {"ctrl_c", "\x03", 0, SIGINT},
    {"ctrl_backslash", "\x1c", 0, SIGQUIT},
    {"sigterm", nullptr, SIGTERM, SIGTERM},
    {"sighup", nullptr, SIGHUP, SIGHUP},
    {"sigpipe", nullptr, SIGPIPE, SIGPIPE},
    {"sigusr1", nullptr, SIGUSR1, SIGUSR1},
    {"sigtrap", nullptr, SIGTRAP, SIGTRAP},
    {"sigstkflt", nullptr, SIGSTKFLT, SIGSTKFLT},
    {"sigio", nullptr, SIGIO, SIGIO},
    {"sigpwr", nullptr, SIGPWR, SIGPWR},
    {"sigsys", nullptr, SIGSYS, SIGSYS},
    {"sigrtmin", nullptr, SIGRTMIN, SIGRTMIN},
    {"sigrtmin_plus_3", nullptr, SIGRTMIN + 3, SIGRTMIN + 3},
    {"sigrtmax", nullptr, SIGRTMAX, SIGRTMAX},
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

TEST(program_as_the_first_process_of_a_pid_namespace, still_ends_on_ctrl_c_and_restores) {
    // The kernel discards a signal whose action is the default for such a process.
    const std::vector<std::string> unshare = {"/usr/bin/unshare", "--pid", "--fork"};
    std::vector<std::string> probe = unshare;
    probe.push_back("/bin/true");
    if (access(unshare[0].c_str(), X_OK) != 0 || run_on_pipes(probe, "").status != 0) {
        GTEST_SKIP() << "no new PID namespace here (unshare --pid needs root)";
    }
    std::vector<std::string> command = unshare;
    command.push_back(program);
    pty_child tovrin(command, no_core_files);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("4");
    ASSERT_TRUE(tovrin.read_until("4"));
    tovrin.type("\x03");
    const int status = tovrin.wait();
    ASSERT_NE(status, -1) << "Ctrl-C did not end it";
    // unshare passes on the exit status of its child.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << status;
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

TEST(program_at_a_terminal, waits_for_keys_on_a_nonblocking_terminal) {
    pty_child tovrin(program, standard_input_and_output_nonblocking);
    ASSERT_TRUE(tovrin.read_until("int a="));
    usleep(1000 * 1000);  // a key a second later, as a person types
    tovrin.type("12\r+30\rx");
    const int status = tovrin.wait();
    EXPECT_EQ(tovrin.output(), full_transcript);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// What a crashed full-screen program may leave: no output processing, so a line feed would
// not return to the left edge; and stripping of the eighth bit of each key.
void terminal_without_output_processing_and_stripping_keys() {
    termios attributes{};
    tcgetattr(STDIN_FILENO, &attributes);
    attributes.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR);
    attributes.c_iflag |= ISTRIP;
    tcsetattr(STDIN_FILENO, TCSANOW, &attributes);
}

TEST(program_at_a_terminal, left_raw_by_another_program_still_starts_lines_at_the_edge) {
    pty_child tovrin(program, terminal_without_output_processing_and_stripping_keys);
    ASSERT_TRUE(tovrin.read_until("int a="));
    // 0xAB is '+' with the eighth bit set: as typed, it is no operator key.
    tovrin.type(
        "1\r\xab"
        "2\r.");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=1;\r\nchar x='\xab';\r\nint b=2;\r\nsum=;.");
    const termios after = tovrin.attributes();
    EXPECT_EQ(after.c_oflag & (OPOST | ONLCR), 0u) << "the user's settings come back";
    EXPECT_EQ(after.c_iflag & ISTRIP, static_cast<tcflag_t>(ISTRIP));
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
    return (attributes.c_lflag & (ICANON | ECHO)) == 0;
}

// The key mode comes back once the program runs again (until then the terminal is the
// shell's, and would echo keys itself).
bool key_mode_comes_back(const pty_child& tovrin) {
    const auto deadline = std::chrono::steady_clock::now() + step_deadline;
    while (!in_key_mode(tovrin.attributes()) && std::chrono::steady_clock::now() < deadline) {
        usleep(1000);
    }
    return in_key_mode(tovrin.attributes());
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
    // Measured the moment the shell hears of the stop, before the shell mends it.
    EXPECT_TRUE(same_attributes(tovrin.attributes_when_stopped(), before));

    tovrin.bring_to_foreground();
    ASSERT_TRUE(key_mode_comes_back(tovrin));
    tovrin.type("3\r+30\rx");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=123;\r\nchar x='+';\r\nint b=30;\r\nsum=153;x");
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

// Ways a job leaves the foreground and comes back, each ending with the job in the
// foreground and its terminal in key mode again.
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
};

void PrintTo(const job_control_case& row, std::ostream* out) {
    *out << row.name;
}

class program_under_job_control : public testing::TestWithParam<job_control_case> {};

TEST_P(program_under_job_control, goes_on_in_key_mode_in_the_foreground) {
    const job_control_case& how = GetParam();
    pty_child tovrin(program, nullptr, how.start);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(tovrin.read_until("int a="));
    if (how.interrupt != nullptr) {
        ASSERT_TRUE(in_key_mode(tovrin.attributes()));
        tovrin.type("1");
        ASSERT_TRUE(tovrin.read_until("1"));
        how.interrupt(tovrin);
    }
    ASSERT_TRUE(tovrin.wait_until_stopped());
    if (how.via_background) {
        tovrin.continue_in_background();
        ASSERT_TRUE(tovrin.wait_until_stopped()) << "a background read must stop it";
        EXPECT_FALSE(in_key_mode(tovrin.attributes())) << "touched from the background";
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

}  // namespace
