// The real Tovrin with its keys from a pipe, as scripts run it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/dialogue_table.hpp"
#include "support/pipe_child.hpp"
#include "support/program_under_test.hpp"

namespace {

class program_on_a_pipe : public testing::TestWithParam<scripted_dialogue> {};

TEST_P(program_on_a_pipe, writes_the_transcript_exits_0_and_reads_no_further) {
    const pipe_run run = run_on_pipes(program, GetParam().keys);
    EXPECT_EQ(run.output, GetParam().transcript);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.left_unread, GetParam().left_unread);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

INSTANTIATE_TEST_SUITE_P(keys, program_on_a_pipe,
                         testing::ValuesIn(load_dialogue_table(DIALOGUE_TABLE)),
                         [](const auto& row) { return row.param.name; });

TEST(program_on_a_pipe, takes_a_long_operand_whole) {
    const std::string digits(200000, '7');
    const pipe_run run = run_on_pipes(program, "1" + digits + "\r+2\r.");
    EXPECT_EQ(run.output, "int a=1" + digits + ";\nchar x='+';\nint b=2;\nsum=-2147483647;.");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
}

// A folder of its own, removed afterwards.
class scratch_folder {
public:
    scratch_folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovrin-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~scratch_folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

#ifdef VELMORA_LIBRARY  // a shared library, which the program loads
// The library beside the program is damaged rather than missing: the loader looks there
// first, and must stop there, whatever Velmora the machine has installed elsewhere.
TEST(program_with_a_damaged_library, does_not_start_and_the_loader_says_why) {
    const scratch_folder folder;
    std::filesystem::copy_file(program, folder.path / "Tovrin");
    std::ofstream(folder.path / "libVelmora.so.1") << "not a library\n";
    const pipe_run run = run_on_pipes((folder.path / "Tovrin").string(), "1\r+1\rx");
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("libVelmora.so.1"), std::string::npos) << run.errors;
    EXPECT_FALSE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
}

TEST(program_beside_its_library, starts_from_any_folder) {
    const scratch_folder folder;
    std::filesystem::copy_file(program, folder.path / "Tovrin");
    std::filesystem::copy_file(VELMORA_LIBRARY, folder.path / "libVelmora.so.1");
    const pipe_run run = run_on_pipes((folder.path / "Tovrin").string(), "1\r+1\rx");
    EXPECT_EQ(run.output, "int a=1;\nchar x='+';\nint b=1;\nsum=2;x");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
}
#else
// The library is linked in: the program alone starts from any folder.
TEST(program_with_its_library_linked_in, starts_alone_from_any_folder) {
    const scratch_folder folder;
    std::filesystem::copy_file(program, folder.path / "Tovrin");
    const pipe_run run = run_on_pipes((folder.path / "Tovrin").string(), "1\r+1\rx");
    EXPECT_EQ(run.output, "int a=1;\nchar x='+';\nint b=1;\nsum=2;x");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
}
#endif

}  // namespace
