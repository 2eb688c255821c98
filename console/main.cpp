// Tovrin: reads two whole numbers and an operator key at the console, one key at a time,
// and writes the dialogue with its result.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>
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
    // The console is gone, and with it any terminal mode it set, before a failure is told.
    try {
        platform_console console;
        run_dialogue(console);
    } catch (const std::bad_alloc&) {
        return fail({"out of memory"});
    } catch (const output_error& error) {
        return fail({error.what(), ": ", std::strerror(error.error_number())});
    }
    return 0;
}
