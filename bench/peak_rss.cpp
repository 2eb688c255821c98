// peak_rss FILE COMMAND [ARG...]: runs COMMAND with this process's standard streams and
// writes its peak resident set size in KiB to FILE.
//
// The kernel counts a child's peak from before its exec, when it is still a copy of the
// parent: launched from a large process (a Python interpreter, say) every program would
// seem as large as that. Linked statically, this launcher is smaller than anything it
// measures.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: peak_rss FILE COMMAND [ARG...]\n", stderr);
        return 2;
    }
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return 2;
    }
    if (std::FILE* out = std::fopen(argv[1], "w")) {
        std::fprintf(out, "%ld\n", usage.ru_maxrss);
        std::fclose(out);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
