// A console for the dialogue in-process: keys from a script, the transcript into a string.
// Its echoing reader echoes a key's low eight bits into the same transcript, as the runtime's
// echoing reader does on the screen. Shared by the unit tests and the fuzzer.
#ifndef TESTS_SCRIPTED_CONSOLE_HPP
#define TESTS_SCRIPTED_CONSOLE_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console_io.hpp"

// The key codes of a byte string, one per byte.
inline std::vector<int> codes_of(std::string_view keys) {
    std::vector<int> codes;
    codes.reserve(keys.size());
    for (const char key : keys) {
        codes.push_back(static_cast<unsigned char>(key));
    }
    return codes;
}

class scripted_console final {
public:
    explicit scripted_console(std::vector<int> keys) : keys_(std::move(keys)) {}

    int key() { return read_ < keys_.size() ? keys_[read_++] : end_of_input; }
    int echoed_key() {
        const int code = key();
        if (code != end_of_input) {
            transcript.push_back(static_cast<char>(code & 0xFF));
        }
        return code;
    }
    // A script's keys are one code each, as a pipe's bytes are.
    int closing_key() { return echoed_key(); }
    void write(std::string_view bytes) { transcript.append(bytes); }

    // How many keys the dialogue has taken.
    std::size_t keys_read() const { return read_; }

    std::string transcript;

private:
    std::vector<int> keys_;
    std::size_t read_ = 0;
};

#endif
