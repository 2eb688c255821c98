// Tovrin: reads two whole numbers and an operator key at the console, one key at a time,
// and writes the dialogue with its result.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "dialogue.hpp"
#include "platform_console.hpp"

namespace {
// Says why the run failed, as one line on standard error; returns the failure status.
int fail(std::initializer_list<std::string_view> reason) {
    char line[256] = "Tovrin: ";
    std::size_t used = std::strlen(line);
    for (const std::string_view piece : reason) {
        const std::size_t room = sizeof line - 1 - used;
        const std::size_t taken = std::min(piece.size(), room);
        std::memcpy(line + used, piece.data(), taken);
        used += taken;
    }
    line[used++] = '\n';
    write_to_standard_error(std::string_view(line, used));
    return 1;
}
}  // namespace

int main() {
    dialogue_end end;
    int write_error;
    {
        platform_console console;
        end = run_dialogue(console);
        write_error = console.write_error();
    }
    // The console is gone, and with it any terminal mode it set, before a failure is told.
    if (write_error != 0) {
        return fail({"write error: ", std::strerror(write_error)});
    }
    if (end == dialogue_end::out_of_memory) {
        return fail({"out of memory"});
    }
    return 0;
}
