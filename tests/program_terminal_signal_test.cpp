// The real Tovrin at a terminal under signals: the interrupt keys and every signal that ends
// it, a signal in the middle of a change of mode, a storm of harmless signals, a stop that
// the kernel discards, and the terminal going away.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/child_setups.hpp"
#include "support/emulator_probes.hpp"
#include "support/program_under_test.hpp"
#include "support/pty_child.hpp"

namespace {

struct interruption {
    const char* name;
    const char* key;  // typed at the terminal, or
    int sent;         // sent with kill()
    int ends_by;
};

// The keys, the usual signals, and those that are easy to forget: every signal whose
// default action ends the process, the real-time ones included, restores the terminal.
// Signals that POSIX leaves to the system are named only where the target has them: MIPS,
// for one, has SIGEMT in place of SIGSTKFLT, and real-time signals up to 127.
const interruption interruptions[] = {
    {"ctrl_c", "\x03", 0, SIGINT},
    {"ctrl_backslash", "\x1c", 0, SIGQUIT},
    {"sigterm", nullptr, SIGTERM, SIGTERM},
    {"sighup", nullptr, SIGHUP, SIGHUP},
    {"sigpipe", nullptr, SIGPIPE, SIGPIPE},
    {"sigusr1", nullptr, SIGUSR1, SIGUSR1},
#ifdef SIGTRAP
    {"sigtrap", nullptr, SIGTRAP, SIGTRAP},
#endif
#ifdef SIGSTKFLT
    {"sigstkflt", nullptr, SIGSTKFLT, SIGSTKFLT},
#endif
#ifdef SIGEMT
    {"sigemt", nullptr, SIGEMT, SIGEMT},
#endif
#ifdef SIGIO
    {"sigio", nullptr, SIGIO, SIGIO},
#endif
#ifdef SIGPWR
    {"sigpwr", nullptr, SIGPWR, SIGPWR},
#endif
#ifdef SIGSYS
    {"sigsys", nullptr, SIGSYS, SIGSYS},
#endif
    {"sigrtmin", nullptr, SIGRTMIN, SIGRTMIN},
    {"sigrtmin_plus_3", nullptr, SIGRTMIN + 3, SIGRTMIN + 3},
#if NSIG > 65
    {"sigrt_65", nullptr, 65, 65},  // beyond the 64 signals of most Linux targets
#endif
    {"sigrtmax", nullptr, SIGRTMAX, SIGRTMAX},
};

void PrintTo(const interruption& row, std::ostream* out) {
    *out << row.name;
}

class interrupted_at_a_terminal : public testing::TestWithParam<interruption> {};

TEST_P(interrupted_at_a_terminal, ends_by_the_signal_with_the_terminal_restored) {
    if (GetParam().sent != 0 && TOVRIN_EMULATED && !emulator_delivers(GetParam().sent)) {
        GTEST_SKIP() << undeliverable_reason(GetParam().sent);
    }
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

// The terminal goes away in the middle of the closing key, while the rest of it is awaited:
// the program ends at once, by the hang-up signal, or, where that is ignored, as the
// dialogue's end, with status 0.
TEST(program_at_a_terminal, ends_promptly_when_the_terminal_goes_away_inside_the_closing_key) {
    for (void (*setup)() : {static_cast<void (*)()>(nullptr), hangup_ignored}) {
        pty_child tovrin(program, setup);
        ASSERT_TRUE(tovrin.read_until("int a="));
        tovrin.type("1\r+2\r");
        ASSERT_TRUE(tovrin.read_until("sum=3;"));
        tovrin.type("\x1b[200~echo");
        ASSERT_TRUE(tovrin.read_until("\x1b"));
        tovrin.hang_up();
        const int status = tovrin.wait();
        ASSERT_NE(status, -1) << "still running after the hang-up";
        if (setup == nullptr) {
            EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) ||
                        (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
    }
}

// Alone on its terminal the program's process group is orphaned, and the kernel discards
// the stop that Ctrl-Z asks for (as it does for the first process of a PID namespace): the
// dialogue goes on, in key mode.
TEST(program_whose_stop_is_discarded, goes_on_in_key_mode) {
    pty_child tovrin(program);
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("1");
    ASSERT_TRUE(tovrin.read_until("1"));
    tovrin.type("\x1a");  // Ctrl-Z
    usleep(200 * 1000);   // time for the stop handler to have run its course
    EXPECT_TRUE(in_key_mode(tovrin.attributes()));
    tovrin.type("2\r+3\r.");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=12;\r\nchar x='+';\r\nint b=3;\r\nsum=15;.");
    EXPECT_TRUE(same_attributes(tovrin.attributes(), tovrin.initial_attributes()));
}

#if !TOVRIN_SANITIZED  // a sanitizer's runtime must be the first library loaded
// A SIGTERM raised inside the tcsetattr() call that puts the terminal in key mode: at the
// start (the first such call), and in the stop handler once a discarded stop has been
// handled (the second). Either way the program must end by it with the terminal restored.
struct signal_while_the_mode_changes {
    const char* name;
    const char* at_call;
    const char* keys_first;  // typed once the dialogue has started, or nullptr
    bool in_a_handler;       // whose mask holds SIGTERM back until the mode is set
};

void PrintTo(const signal_while_the_mode_changes& row, std::ostream* out) {
    *out << row.name;
}

const signal_while_the_mode_changes mode_change_signals[] = {
    {"entering_key_mode_at_the_start", "1", nullptr, false},
    {"entering_key_mode_again_after_a_discarded_stop", "2", "\x1a", true},
};

class program_signalled_while_the_mode_changes
    : public testing::TestWithParam<signal_while_the_mode_changes> {};

const char* signal_at_call = nullptr;

void signal_in_tcsetattr() {
    setenv("LD_PRELOAD", SIGNAL_IN_TCSETATTR, 1);
    setenv("TCSETATTR_SIGNAL_AT", signal_at_call, 1);
    no_core_files();
}

TEST_P(program_signalled_while_the_mode_changes, ends_by_it_with_the_terminal_restored) {
    if (GetParam().in_a_handler && TOVRIN_EMULATED && !emulator_honours_handler_masks()) {
        GTEST_SKIP() << "this qemu-user does not honour a handler's sa_mask: a signal that "
                        "the mask holds back arrives inside the handler";
    }
    signal_at_call = GetParam().at_call;
    pty_child tovrin(program, signal_in_tcsetattr);
    const termios before = tovrin.initial_attributes();
    if (GetParam().keys_first != nullptr) {
        ASSERT_TRUE(tovrin.read_until("int a="));
        tovrin.type(GetParam().keys_first);
    }
    const int status = tovrin.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

INSTANTIATE_TEST_SUITE_P(calls, program_signalled_while_the_mode_changes,
                         testing::ValuesIn(mode_change_signals),
                         [](const auto& row) { return std::string(row.param.name); });

// A SIGCONT raised inside the tcsetattr() call that gives the terminal back at the end: the
// handlers must not act on it until they are given back too, or it would put the terminal in
// key mode again, and the shell would get it raw and without echo.
void sigcont_in_tcsetattr_on_restore() {
    setenv("LD_PRELOAD", SIGNAL_IN_TCSETATTR, 1);
    setenv("TCSETATTR_SIGCONT_ON_RESTORE", "1", 1);
}

TEST(program_continued_while_it_leaves_key_mode, gives_the_terminal_back_as_it_was) {
    pty_child tovrin(program, sigcont_in_tcsetattr_on_restore);
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("1\r+2\r.");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=1;\r\nchar x='+';\r\nint b=2;\r\nsum=3;.");
    EXPECT_TRUE(same_attributes(tovrin.attributes(), tovrin.initial_attributes()));
}

// Standard input a terminal that is not the controlling one (so tcgetpgrp() fails there with
// ENOTTY), and a SIGCONT landing between a read that says EAGAIN and the program's look at
// errno: the handler must leave errno as it found it, or the input would end there.
void sigcont_in_read_at_a_terminal_not_controlling() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGHUP, &ignore, &before);
    ioctl(STDIN_FILENO, TIOCNOTTY);  // the session leader's hang-up goes to itself: ignored
    sigaction(SIGHUP, &before, nullptr);
    setenv("LD_PRELOAD", SIGCONT_IN_READ, 1);
}

TEST(program_continued_while_it_reads, from_a_terminal_not_its_controlling_one_loses_no_key) {
    pty_child tovrin(program, sigcont_in_read_at_a_terminal_not_controlling);
    ASSERT_TRUE(tovrin.read_until("int a=")) << testing::PrintToString(tovrin.output());
    tovrin.type("1\r+2\r.");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=1;\r\nchar x='+';\r\nint b=2;\r\nsum=3;.");
}
#endif

// Sends signals that do not end the program, as fast as it can, until stopped.
class signal_storm {
public:
    explicit signal_storm(pid_t target)
        : thread_([this, target] {
              const int signals[] = {SIGWINCH, SIGCHLD, SIGCONT, SIGURG};
              for (unsigned i = 0; !stop_; ++i) {
                  kill(target, signals[i % std::size(signals)]);
                  ++sent;
              }
          }) {}
    ~signal_storm() {
        stop_ = true;
        thread_.join();
    }
    signal_storm(const signal_storm&) = delete;
    signal_storm& operator=(const signal_storm&) = delete;
    std::atomic<long> sent = 0;

private:
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// The storm lasts from the first key to the sum and is over before the closing key ends the
// program: a SIGCONT while the program exits would undo the stop that LeakSanitizer makes at
// exit to read the process's memory, and the sanitizer's build of the program would then
// never end. (That hang is the sanitizer's; the program's own exit does not wait on signals.)
TEST(program_under_a_signal_storm, loses_no_key_and_no_output_at_a_terminal) {
    pty_child tovrin(program);
    ASSERT_TRUE(tovrin.read_until("int a="));
    std::string a;
    {
        const signal_storm storm(tovrin.pid());
        for (int i = 0; i < 2000; ++i) {
            const std::string key(1, static_cast<char>('0' + i % 10));
            a += key;
            tovrin.type(key);
            ASSERT_TRUE(tovrin.read_until(a));
        }
        tovrin.type("\r-1\r");
        ASSERT_TRUE(tovrin.read_until("sum=2147483646;"));
        EXPECT_GT(storm.sent, 2000);
        RecordProperty("signals_sent", std::to_string(storm.sent));
    }
    tovrin.type(".");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=" + a + ";\r\nchar x='-';\r\nint b=1;\r\nsum=2147483646;.");
}

}  // namespace
