// The real Tovrin on pipes under faults that a script or the machine can cause: output that
// cannot be written or takes a little at a time, input that cannot be read, memory that runs
// out, and long runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "support/child_exec.hpp"
#include "support/child_setups.hpp"
#include "support/dialogue_table.hpp"
#include "support/pipe_child.hpp"
#include "support/program_under_test.hpp"
#include "support/unwritable_outputs.hpp"

namespace {

using namespace std::string_view_literals;

TEST(program_with_its_reader_gone, ends_by_sigpipe_as_pipeline_programs_do) {
    const pipe_run run = run_on_pipes(program, "12\r+30\rx", output_to_a_pipe_nobody_reads);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGPIPE);
}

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

class program_that_cannot_write : public testing::TestWithParam<unwritable_output> {};

TEST_P(program_that_cannot_write, says_so_and_fails) {
    const pipe_run run = run_on_pipes(program, "12\r+30\rx", GetParam().child_setup);
    EXPECT_EQ(run.errors, std::string(GetParam().message) + "\n");
    ASSERT_TRUE(WIFEXITED(run.status)) << "did not end: " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
}

INSTANTIATE_TEST_SUITE_P(outputs, program_that_cannot_write, testing::ValuesIn(unwritable_outputs),
                         [](const auto& row) { return std::string(row.param.name); });

#if !TOVRIN_SANITIZED
// A preloaded library whose path holds a space, as a build tree in a folder named so gives
// one, is loaded all the same (the loader splits LD_PRELOAD at spaces): here the one whose
// writes take nothing, which only a loaded library can make Tovrin report.
std::string preload_under_a_space;

TEST(program_with_a_preload_from_a_folder_with_a_space, has_it_loaded) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("velmora sp ace \u00fc " + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path library = folder / "writes take nothing.so";
    fs::copy_file(WRITES_TAKE_NOTHING, library, fs::copy_options::overwrite_existing);
    preload_under_a_space = library.string();
    const pipe_run run = run_on_pipes(
        program, "1\r+1\rx", [] { setenv("LD_PRELOAD", preload_under_a_space.c_str(), 1); });
    fs::remove_all(folder);
    EXPECT_EQ(run.errors, "Tovrin: write error: No space left on device\n");
    ASSERT_TRUE(WIFEXITED(run.status)) << "did not end: " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
}
#endif

TEST(program_with_a_slow_reader, waits_for_room_on_a_nonblocking_output) {
    const std::string operand(200000, '7');
    const pipe_run run =
        run_on_pipes(on_the_target(program), operand + "\r+1\rx",
                     standard_input_and_output_nonblocking, std::chrono::milliseconds(300));
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, "int a=" + operand + ";\nchar x='+';\nint b=1;\nsum=-2147483648;x");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
}

#if !TOVRIN_SANITIZED
void writes_take_one_byte() {
    setenv("LD_PRELOAD", WRITES_TAKE_ONE_BYTE, 1);
}

TEST(program_whose_writes_are_short, writes_the_whole_transcript_a_byte_at_a_time) {
    const pipe_run run = run_on_pipes(program, "12\r+30\rx", writes_take_one_byte);
    EXPECT_EQ(run.output, "int a=12;\nchar x='+';\nint b=30;\nsum=42;x");
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
}
#endif

TEST(program_whose_input_cannot_be_read, takes_it_as_the_end_of_input) {
    // Every read of a directory fails (EISDIR): no key will ever come, so none is waited for.
    const pipe_run run = run_on_pipes(program, "", input_from_a_directory);
    EXPECT_EQ(run.output, "int a=;\nchar x='';\nint b=;\nsum=;");
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
}

#if !TOVRIN_SANITIZED
void endless_operand_in_little_address_space() {
    input_of_endless_zeros();
    const rlimit limit{4 << 20, 4 << 20};
    setrlimit(RLIMIT_AS, &limit);
    no_core_files();
}

// The same under a small data limit, which only the heap counts.
void endless_operand_in_little_data() {
    input_of_endless_zeros();
    const rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_DATA, &limit);
}

// Operand a and the operator key, then an endless operand b, in little data. The keys come
// from a writer process of the program's own, which dies of the broken pipe once the
// program has gone.
void endless_second_operand_in_little_data() {
    int ends[2];
    if (pipe(ends) != 0) {
        _exit(122);
    }
    if (fork() == 0) {
        close(ends[0]);
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
        static const char zeros[4096] = {};
        if (write(ends[1], "1\r+", 3) == 3) {
            while (write(ends[1], zeros, sizeof zeros) > 0) {
            }
        }
        _exit(0);
    }
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    close(ends[1]);
    const rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_DATA, &limit);
}

struct memory_limit {
    const char* name;
    void (*child_setup)();
    std::string_view starts_with;
};

void PrintTo(const memory_limit& row, std::ostream* out) {
    *out << row.name;
}

const memory_limit memory_limits[] = {
    {"address_space", endless_operand_in_little_address_space, "int a=\0\0\0"sv},
    {"data", endless_operand_in_little_data, "int a=\0\0\0"sv},
    {"data_in_operand_b", endless_second_operand_in_little_data,
     "int a=1;\nchar x='+';\nint b=\0\0\0"sv},
};

class program_out_of_memory_on_a_pipe : public testing::TestWithParam<memory_limit> {};

TEST_P(program_out_of_memory_on_a_pipe, ends_with_a_message_and_failure) {
    if (TOVRIN_EMULATED) {
        GTEST_SKIP() << "qemu-user applies no RLIMIT_AS or RLIMIT_DATA to the program it runs";
    }
    const pipe_run run = run_on_pipes(program, "", GetParam().child_setup);
    EXPECT_EQ(run.errors, "Tovrin: out of memory\n");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_TRUE(run.output.starts_with(GetParam().starts_with));
}

INSTANTIATE_TEST_SUITE_P(limits, program_out_of_memory_on_a_pipe, testing::ValuesIn(memory_limits),
                         [](const auto& row) { return std::string(row.param.name); });
#endif

// Dialogues in a row through a pipe, each with its own operands; the count can be lowered
// for slow (sanitized) builds with TOVRIN_SOAK_DIALOGUES.
TEST(program_soak, ten_thousand_dialogues_in_a_row_are_all_right) {
    const char* setting = std::getenv("TOVRIN_SOAK_DIALOGUES");
    const int dialogues = setting != nullptr ? std::atoi(setting) : 10000;
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> operand(-1000000, 1000000);
    const char operators[] = {'+', '-', '*', '/', '%'};
    int wrong = 0;
    for (int i = 0; i < dialogues; ++i) {
        const int a = operand(random);
        const int b = operand(random);
        const char op = operators[static_cast<unsigned>(i) % std::size(operators)];
        const std::string keys = std::to_string(a) + "\r" + op + std::to_string(b) + "\r.";
        const long long exact = (op == '+' || op == '*') ? 1LL * a + b : 1LL * a - b;
        const std::string result = op == '%' ? "" : std::to_string(exact);
        const std::string expected = "int a=" + std::to_string(a) + ";\nchar x='" + op +
                                     "';\nint b=" + std::to_string(b) + ";\nsum=" + result + ";.";
        const pipe_run run = run_on_pipes(program, keys);
        if (run.output != expected || run.status != 0 || !run.errors.empty()) {
            ADD_FAILURE() << "dialogue " << i << " with keys " << testing::PrintToString(keys)
                          << " wrote " << testing::PrintToString(run.output);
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
