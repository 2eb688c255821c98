// A Windows program for the Wine runner's tests: writes each argument after the first to
// standard error, a line each, and exits with the status that the first one gives.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    for (int index = 2; index < argc; ++index) {
        std::fprintf(stderr, "%s\n", argv[index]);
    }
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
