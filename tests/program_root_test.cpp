// The real Tovrin as the first process of a PID namespace, made in a user namespace of its
// own (or by root alone).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/child_setups.hpp"
#include "support/pipe_child.hpp"
#include "support/program_under_test.hpp"
#include "support/pty_child.hpp"

namespace {

TEST(program_as_the_first_process_of_a_pid_namespace, still_ends_on_ctrl_c_and_restores) {
    if (TOVRIN_EMULATED) {
        GTEST_SKIP() << "qemu-user carries out a signal's default action itself, so the "
                        "kernel's rule for the first process of a PID namespace never meets it";
    }
    // The kernel discards a signal whose action is the default for such a process. If the
    // test gives up on it, ending unshare ends the namespace and the program with it.
    // Any user may make a PID namespace inside a user namespace of their own, where they are
    // root; root may make one without, as it must inside a chroot, where the kernel refuses
    // a new user namespace.
    const std::vector<std::vector<std::string>> ways = {
        {"/usr/bin/unshare", "--user", "--map-root-user", "--pid", "--fork", "--kill-child"},
        {"/usr/bin/unshare", "--pid", "--fork", "--kill-child"}};
    std::vector<std::string> unshare;
    for (const std::vector<std::string>& way : ways) {
        std::vector<std::string> probe = way;
        probe.push_back("/bin/true");
        if (access(way[0].c_str(), X_OK) == 0 && run_on_pipes(probe, "").status == 0) {
            unshare = way;
            break;
        }
    }
    if (unshare.empty()) {
        GTEST_SKIP() << "no new PID namespace here: unshare can make neither a user namespace "
                        "with one inside it nor, without root, a PID namespace alone";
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

}  // namespace
