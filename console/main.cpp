// Tovrin: reads two whole numbers and an operator key at the console, one key at a time,
// and writes the dialogue with its result.
#include <new>
#include <string>

#include "dialogue.hpp"
#include "platform_console.hpp"

int main() {
    // The console is gone, and with it any terminal mode it set, before a failure is told.
    try {
        platform_console console;
        run_dialogue(console);
    } catch (const std::bad_alloc&) {
        write_error_line("Tovrin: out of memory");
        return 1;
    } catch (const output_error& error) {
        write_error_line(std::string("Tovrin: ") + error.what());
        return 1;
    }
    return 0;
}
