// The real Tovrin under faults that a script or the machine can cause: output that cannot
// be written, memory that runs out, signals that interrupt it, and long runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "support/child_process.hpp"
#include "support/dialogue_table.hpp"

namespace {

const std::string program = TOVRIN_PROGRAM;

TEST(program_with_its_reader_gone, ends_by_sigpipe_as_pipeline_programs_do) {
    const pipe_run run = run_on_pipes(program, "12\r+30\rx", output_to_a_pipe_nobody_reads);
    // WTERMSIG means something only for a process that a signal ended, so this is asserted first.
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGPIPE);
}

// An ignored signal stays ignored across exec, so a write to the broken pipe returns EPIPE to the
// program instead of killing it.
void output_to_a_pipe_nobody_reads_sigpipe_ignored() {
    output_to_a_pipe_nobody_reads();
    signal(SIGPIPE, SIG_IGN);
}

TEST(program_with_its_reader_gone, says_so_and_fails_when_sigpipe_is_ignored) {
    const pipe_run run =
        run_on_pipes(program, "12\r+30\rx", output_to_a_pipe_nobody_reads_sigpipe_ignored);
    EXPECT_EQ(run.errors, "Tovrin: write error: Broken pipe\n");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
}

#if !TOVRIN_SANITIZED  // a sanitizer's runtime must be the first library loaded
void writes_take_nothing() {
    setenv("LD_PRELOAD", WRITE_TAKES_NOTHING, 1);
}

// A program that simply retried a write that returns 0 would loop for good. The test wants the
// same message and exit status as on a full device.
TEST(program_that_cannot_write, stops_when_a_write_takes_nothing) {
    const pipe_run run = run_on_pipes(program, "12\r+30\rx", writes_take_nothing);
    EXPECT_EQ(run.errors, "Tovrin: write error: No space left on device\n");
    ASSERT_TRUE(WIFEXITED(run.status)) << "did not end: " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
}
#endif

TEST(program_with_a_slow_reader, waits_for_room_on_a_nonblocking_output) {
    // More than the 65536 bytes a Linux pipe holds by default, so the output cannot all fit before
    // somebody reads it.
    const std::string operand(200000, '7');
    const pipe_run run =
        run_on_pipes({program}, operand + "\r+1\rx", standard_input_and_output_nonblocking,
                     std::chrono::milliseconds(300));
    EXPECT_EQ(run.errors, "");
    // The operand saturates to 2147483647, and adding 1 wraps to -2147483648. The complete operand
    // in the echo shows that no byte was dropped while the pipe was full.
    EXPECT_EQ(run.output, "int a=" + operand + ";\nchar x='+';\nint b=1;\nsum=-2147483648;x");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
}

TEST(program_that_cannot_write, says_so_and_fails_on_a_full_device) {
    const pipe_run run = run_on_pipes(program, "12\r+30\rx", output_to_full_device);
    EXPECT_EQ(run.errors, "Tovrin: write error: No space left on device\n");
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
}

TEST(program_that_cannot_write, stops_at_once_at_a_terminal_without_waiting_for_keys) {
    pty_child tovrin(program, output_to_full_device);
    const int status = tovrin.wait();  // no key is ever typed
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The terminal's output processing turns the newline into "\r\n", unlike in the pipe tests.
    // The exact comparison also shows that no prompt reached the terminal.
    EXPECT_EQ(tovrin.output(), "Tovrin: write error: No space left on device\r\n");
    EXPECT_TRUE(same_attributes(tovrin.attributes(), tovrin.initial_attributes()));
}

#if !TOVRIN_SANITIZED
// Room to start, and for an operand of a few hundred KiB at most.
void little_address_space() {
    // Soft and hard limits are both 4 MiB, so an unprivileged program cannot raise its own. Limits
    // outlive exec and so bind the program itself.
    const rlimit limit{4 << 20, 4 << 20};
    setrlimit(RLIMIT_AS, &limit);
    // A crash under the memory limit then leaves no core file behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
}

// Joins two setups in one function, because a run takes a single one. The input has no Enter in
// it, so the first operand grows until an allocation fails.
void endless_operand_in_little_address_space() {
    input_of_endless_zeros();
    little_address_space();
}

// The same under a small data limit, which only the heap counts.
void endless_operand_in_little_data() {
    input_of_endless_zeros();
    const rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_DATA, &limit);
}

// One way to run short of memory. The setup is a plain function pointer, so it can capture nothing
// and each limit needs a function of its own.
struct memory_limit {
    const char* name;
    void (*child_setup)();
};

void PrintTo(const memory_limit& row, std::ostream* out) {
    *out << row.name;
}

const memory_limit memory_limits[] = {
    {"address_space", endless_operand_in_little_address_space},
    {"data", endless_operand_in_little_data},
};

class program_out_of_memory_on_a_pipe : public testing::TestWithParam<memory_limit> {};

TEST_P(program_out_of_memory_on_a_pipe, ends_with_a_message_and_failure) {
    // The keys are empty because the setup supplies the input.
    const pipe_run run = run_on_pipes(program, "", GetParam().child_setup);
    EXPECT_EQ(run.errors, "Tovrin: out of memory\n");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    // The length 9 counts the six characters of the prompt and three zero bytes; without it the
    // string would end at the first zero. The match shows that the operand was being echoed before
    // memory ran out.
    EXPECT_TRUE(run.output.starts_with(std::string("int a=\0\0\0", 9)));
}

INSTANTIATE_TEST_SUITE_P(limits, program_out_of_memory_on_a_pipe, testing::ValuesIn(memory_limits),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(program_out_of_memory, at_a_terminal_ends_cleanly_with_the_terminal_restored) {
    pty_child tovrin(program, little_address_space);
    ASSERT_TRUE(tovrin.read_until("int a="));
    // Keys as fast as the terminal takes them, until the program has gone.
    std::atomic<bool> done = false;
    // Typing needs its own thread because the main one blocks in wait() until the program ends.
    // The keys hold no Enter, so they all go to the first operand and make it grow.
    std::thread typist([&] {
        const std::string keys(4096, '7');
        while (!done) {
            tovrin.type_nonblocking(keys);
        }
    });
    const int status = tovrin.wait();
    // The flag is set and the thread joined before the next assertion: an ASSERT that fails
    // returns at once, and destroying a thread still joinable would terminate the whole test
    // program.
    done = true;
    typist.join();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Keys typed in the moment between the exit and the end of the typing are echoed by
    // the terminal itself, now back in its own mode: only those may follow the message.
    const std::string& output = tovrin.output();
    const std::string message = "Tovrin: out of memory\r\n";
    // The last occurrence is taken, since what follows it is checked to be nothing but typed
    // sevens.
    const std::size_t at = output.rfind(message);
    ASSERT_NE(at, std::string::npos) << testing::PrintToString(output.substr(output.size() - 40));
    EXPECT_EQ(output.find_first_not_of('7', at + message.size()), std::string::npos)
        << testing::PrintToString(output.substr(at));
    EXPECT_TRUE(same_attributes(tovrin.attributes(), tovrin.initial_attributes()));
}
#endif

// Sends signals that do not end the program, as fast as it can, until stopped.
class signal_storm {
public:
    // By default SIGWINCH, SIGCHLD and SIGURG are ignored and SIGCONT merely continues a process.
    // The loop takes the four in turn without a pause.
    explicit signal_storm(pid_t target)
        : thread_([this, target] {
              const int signals[] = {SIGWINCH, SIGCHLD, SIGCONT, SIGURG};
              for (unsigned i = 0; !stop_; ++i) {
                  kill(target, signals[i % std::size(signals)]);
                  ++sent;
              }
          }) {}
    // Once this returns no more signals are sent, so the storm must be destroyed before its target
    // is waited for: after that the process id could belong to another process.
    ~signal_storm() {
        stop_ = true;
        thread_.join();
    }
    // Atomic because the test reads it while the thread still counts.
    std::atomic<long> sent = 0;

private:
    std::atomic<bool> stop_ = false;
    // Declared last so that both atomics are initialized before the thread starts and uses them.
    std::thread thread_;
};

TEST(program_under_a_signal_storm, loses_no_key_and_no_output_at_a_terminal) {
    pty_child tovrin(program);
    ASSERT_TRUE(tovrin.read_until("int a="));
    std::string a;
    {
        // The inner block ends the storm before tovrin.wait() below. A failed assertion inside
        // keeps that order too, as storm is destroyed before tovrin.
        const signal_storm storm(tovrin.pid());
        for (int i = 0; i < 2000; ++i) {
            const std::string key(1, static_cast<char>('0' + i % 10));
            a += key;
            tovrin.type(key);
            // Waits for the echo of all digits so far, so a lost or doubled key shows up at the
            // digit where it happens.
            ASSERT_TRUE(tovrin.read_until(a));
        }
        tovrin.type("\r-1\r.");
        ASSERT_TRUE(tovrin.read_until(";."));
        // More than one signal per digit on average; fewer would mean that the storm hardly tested
        // anything.
        EXPECT_GT(storm.sent, 2000);
        RecordProperty("signals_sent", std::to_string(storm.sent));
    }
    EXPECT_EQ(tovrin.wait(), 0);
    // The 2000 digits saturate to 2147483647, and taking 1 away gives 2147483646.
    EXPECT_EQ(tovrin.output(), "int a=" + a + ";\r\nchar x='-';\r\nint b=1;\r\nsum=2147483646;.");
}

// Dialogues in a row through a pipe, each with its own operands; the count can be lowered
// for slow (sanitized) builds with TOVRIN_SOAK_DIALOGUES.
TEST(program_soak, ten_thousand_dialogues_in_a_row_are_all_right) {
    const char* setting = std::getenv("TOVRIN_SOAK_DIALOGUES");
    const int dialogues = setting != nullptr ? std::atoi(setting) : 10000;
    // The fixed seed gives the same operands on each run with the same library, so a failing
    // dialogue can be repeated.
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> operand(-1000000, 1000000);
    const char operators[] = {'+', '-', '*', '/', '%'};
    int wrong = 0;
    for (int i = 0; i < dialogues; ++i) {
        const int a = operand(random);
        const int b = operand(random);
        const char op = operators[static_cast<unsigned>(i) % std::size(operators)];
        // The operator is one key, so a minus after it is the sign of b: -3, '-' and -7 are typed
        // as "-3\r--7\r." and must give sum=4.
        const std::string keys = std::to_string(a) + "\r" + op + std::to_string(b) + "\r.";
        // The expected sum is a + b for '+' and '*', a - b for '-' and '/', and empty for '%'.
        // With operands up to a million either way the result stays within two million, so int
        // never overflows here.
        const long long exact = (op == '+' || op == '*') ? 1LL * a + b : 1LL * a - b;
        const std::string result = op == '%' ? "" : std::to_string(exact);
        const std::string expected = "int a=" + std::to_string(a) + ";\nchar x='" + op +
                                     "';\nint b=" + std::to_string(b) + ";\nsum=" + result + ";.";
        const pipe_run run = run_on_pipes(program, keys);
        if (run.output != expected || run.status != 0 || !run.errors.empty()) {
            ADD_FAILURE() << "dialogue " << i << " with keys " << testing::PrintToString(keys)
                          << " wrote " << testing::PrintToString(run.output);
            // ADD_FAILURE does not end the test, so the loop stops itself at the fifth wrong
            // dialogue to keep the log short.
            if (++wrong == 5) {
                break;
            }
        }
    }
}

#if defined(VALGRIND_PROGRAM)
// Every block the program allocates is freed before it exits, so any leak kind counts.
TEST(program_under_memcheck, frees_all_memory_and_makes_no_invalid_access) {
    for (const scripted_dialogue& row : load_dialogue_table(DIALOGUE_TABLE)) {
        const pipe_run run =
            run_on_pipes({VALGRIND_PROGRAM, "--quiet", "--leak-check=full", "--show-leak-kinds=all",
                          "--errors-for-leak-kinds=all", "--error-exitcode=99", program},
                         row.keys);
        EXPECT_EQ(run.output, row.transcript) << row.name;
        EXPECT_EQ(run.errors, "") << row.name;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << row.name;
    }
}
#endif

}  // namespace
