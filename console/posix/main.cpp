// Tovrin: reads two whole numbers and an operator key at the console, one key at a time,
// and writes the dialogue with its result.
#include <unistd.h>

#include <new>
#include <string_view>

#include "../dialogue.hpp"
#include "key_mode.hpp"
#include "posix_console.hpp"

namespace {
// Says why the run failed, on standard error, as one line.
int fail(std::string_view reason) {
    std::string_view pieces[] = {"Tovrin: ", reason, "\n"};
    for (const auto piece : pieces) {
        if (::write(STDERR_FILENO, piece.data(), piece.size()) < 0) {
            break;
        }
    }
    return 1;
}
}  // namespace

int main() {
    // The terminal is restored when the key mode goes out of scope, before any message.
    try {
        const key_mode mode;
        posix_console console;
        run_dialogue(console);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const output_error& error) {
        return fail(error.what());
    }
    return 0;
}
