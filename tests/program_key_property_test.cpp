// The closing key at a pseudo-terminal, drawn at random from every form of key that the
// program's grammar knows, with keys typed ahead after it, all written in random pieces a
// few milliseconds apart. What is left for the next reader must be the typeahead; where
// telling where the closing key ends means reading into the typeahead, it is the typeahead
// less the key read into, and less each further key read into for the same reason.
//
// The cases come from a fixed seed. TOVRIN_KEY_PROPERTY_SEED and TOVRIN_KEY_PROPERTY_CASES
// draw others, or more:
//   TOVRIN_KEY_PROPERTY_CASES=5000 build/bin/velmora_program_terminal_tests
//       --gtest_filter='closing_key_drawn_at_random*'
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/child_setups.hpp"
#include "support/key_streams.hpp"
#include "support/program_under_test.hpp"
#include "support/pty_child.hpp"

namespace {

// A key as a terminal sends it, with what decides how it meets the key after it.
struct drawn_key {
    std::string bytes;
    // Its end is told only by the byte after it (ESC alone, an emoji, a lone lead byte),
    // which is then taken with it.
    bool read_past = false;
    // It ends with an ESC that the next key's first byte may make Alt with that key.
    bool ends_in_escape = false;
    // Where a click's release begins in its bytes (0 for any other key): the release comes
    // in a piece of its own, after the press.
    std::size_t release_at = 0;
};

class key_drawer {
public:
    key_drawer(std::mt19937& random, bool utf8) : random_(random), utf8_(utf8) {}

    // Any key; after a key that ends in ESC, one that the ESC does not turn into another
    // (no '[' or 'O', nor a control string's introducer, after it).
    drawn_key any(bool after_escape) {
        for (;;) {
            drawn_key key = draw();
            if (!after_escape || fits_after_an_escape(key.bytes)) {
                return key;
            }
        }
    }

private:
    static bool fits_after_an_escape(const std::string& bytes) {
        const std::string introducers = "[O]P_^X";
        if (introducers.find(bytes[0]) != std::string::npos) {
            return false;
        }
        return !(bytes[0] == '\x1b' && bytes.size() > 1 &&
                 std::string("]P_^X").find(bytes[1]) != std::string::npos);
    }

    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    template <std::size_t N>
    const char* one_of(const char* const (&choices)[N]) {
        return choices[below(N)];
    }

    // Text for a paste or a control string: printable ASCII and a character or two beyond.
    std::string text() {
        std::string out;
        const std::size_t length = below(40);
        for (std::size_t at = 0; at < length; ++at) {
            out += below(8) == 0 ? std::string("\xc3\xbc")
                                 : std::string(1, static_cast<char>(' ' + below(95)));
        }
        return out;
    }

    std::string emoji() {
        const char* const emoji[] = {thumbs_up, "\xf0\x9f\x98\x80", "\xe2\x9d\xa4\xef\xb8\x8f",
                                     "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7"};
        std::string out = one_of(emoji);
        if (out == thumbs_up && below(2) == 0) {
            out += skin_tone;
        }
        return out;
    }

    // The button codes of reports that are whole alone, and of a press and motion while
    // the button is held.
    static constexpr int release_code = 3;
    static constexpr int wheel_up_code = 64;
    static constexpr int wheel_down_code = 65;
    static constexpr int motion_code = 35;
    static constexpr int press_code = 0;
    static constexpr int drag_code = 32;

    template <std::size_t N>
    int one_of(const int (&choices)[N]) {
        return choices[below(N)];
    }

    // A value of an X10 or normal report: a byte, 32 more than the value, or in the UTF-8
    // kind a character of that code where it is past 127. The raw bytes are drawn below
    // 0xC2, where a raw byte could not be read as a UTF-8 lead byte.
    std::string report_value(int value, bool utf8_kind) {
        if (utf8_kind) {
            return utf8_of(static_cast<char32_t>(32 + value));
        }
        return std::string(1, static_cast<char>(32 + value));
    }

    std::string x10_report(int code, bool utf8_kind, int column, int row) {
        return "\x1b[M" + report_value(code, utf8_kind) + report_value(column, utf8_kind) +
               report_value(row, utf8_kind);
    }

    std::string x10_report(int code) {
        const bool utf8_kind = below(2) == 0;
        const std::size_t most = utf8_kind ? 2000 : 0xC1 - 32;
        return x10_report(code, utf8_kind, 1 + static_cast<int>(below(most)),
                          1 + static_cast<int>(below(most)));
    }

    // A click: a button's press, motion while it is held, perhaps, and its release, in one
    // of the kinds of report. The buttons are the first three and 8 to 11 (a mouse's back
    // and forward buttons, codes 128 to 131).
    drawn_key click() {
        const int column = 1 + static_cast<int>(below(300));
        const int row = 1 + static_cast<int>(below(100));
        const int button = one_of({0, 1, 2, 128, 129, 130, 131});
        const std::string sgr_place = ";" + std::to_string(column) + ";" + std::to_string(row);
        const std::string urxvt_place = sgr_place + "M";
        const bool drags = below(3) == 0;
        std::string held;
        std::string release;
        switch (below(4)) {
            case 0:
                held =
                    "\x1b[<" + std::to_string(press_code + button) + sgr_place + "M" +
                    (drags ? "\x1b[<" + std::to_string(drag_code + button) + sgr_place + "M" : "");
                release = "\x1b[<" + std::to_string(press_code + button) + sgr_place + "m";
                break;
            case 1:
                held =
                    "\x1b[" + std::to_string(32 + press_code + button) + urxvt_place +
                    (drags ? "\x1b[" + std::to_string(32 + drag_code + button) + urxvt_place : "");
                release = "\x1b[" + std::to_string(32 + release_code) + urxvt_place;
                break;
            default: {
                const bool utf8_kind = below(2) == 0 || column > 0xC1 - 32;
                held = x10_report(press_code + button, utf8_kind, column, row) +
                       (drags ? x10_report(drag_code + button, utf8_kind, column, row) : "");
                release = x10_report(release_code, utf8_kind, column, row);
                break;
            }
        }
        drawn_key key{held + release};
        key.release_at = held.size();
        return key;
    }

    drawn_key draw() {
        switch (below(19)) {
            case 0:
                return {std::string(1, static_cast<char>(' ' + below(95)))};
            case 1:
                return {below(2) == 0 ? "\r" : "\t"};
            case 2: {
                // Keys, mouse reports that are whole alone (a release, the wheel, motion),
                // and replies with intermediate bytes.
                const char* const sequences[] = {
                    "\x1b[A",         "\x1b[3~",        "\x1b[15~",      "\x1b[15;2~",
                    "\x1b[7$",        "\x1b[23$",       "\x1b[[A",       "\x1b[<0;12;5m",
                    "\x1b[<64;12;5M", "\x1b[<35;12;5M", "\x1b[35;12;5M", "\x1b[?2004;2$y",
                    "\x1b[4;2$y",     "\x1b[2 q"};
                return {one_of(sequences)};
            }
            case 3: {
                const char* const single_shifts[] = {"\x1bOP", "\x1bOA", "\x1bO1;5P", "\x1bO2j"};
                return {one_of(single_shifts)};
            }
            case 4:
                // Alt with a letter, or with a whole sequence.
                return {below(2) == 0 ? std::string("\x1b") + static_cast<char>('a' + below(26))
                                      : std::string("\x1b\x1b[A")};
            case 5:
                return {"\x1b", true, true};
            case 6:
                return {"\x1b\x1b", true, true};
            case 7: {
                const char* const characters[] = {"\xc3\xbc", "\xe2\x82\xac", "\xce\xbb",
                                                  "\xf0\x90\x8d\x88"};
                return {one_of(characters)};
            }
            case 8:
                return {emoji(), true};
            case 9:
                return {family_with_skin_tones(1 + static_cast<int>(below(4))), true};
            case 10:
                return {"\x1b[200~" + text() + "\x1b[201~"};
            case 11:
                // A report of the X10 and normal kinds that is whole alone.
                return {x10_report(
                    one_of({release_code, wheel_up_code, wheel_down_code, motion_code}))};
            case 12:
                return {"\x1b]" + text() + (below(2) == 0 ? "\x07" : "\x1b\\")};
            case 13: {
                const char* const introducers[] = {"\x1bP", "\x1b_", "\x1b^", "\x1bX"};
                return {one_of(introducers) + text() + "\x1b\\"};
            }
            case 14: {
                // Bytes that UTF-8 never uses.
                const char* const bytes[] = {"\xc0", "\xc1", "\xf5", "\xff"};
                return {one_of(bytes)};
            }
            case 15:
                return click();
            case 16: {
                // Alt with a control string.
                const char* const introducers[] = {"\x1b\x1b]", "\x1b\x1bP", "\x1b\x1b_",
                                                   "\x1b\x1b^", "\x1b\x1bX"};
                const std::string introducer = one_of(introducers);
                const bool bell = introducer == "\x1b\x1b]" && below(2) == 0;
                return {introducer + text() + (bell ? "\x07" : "\x1b\\")};
            }
            case 17: {
                // A control string cancelled by CAN.
                const char* const introducers[] = {"\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX"};
                return {one_of(introducers) + text() + "\x18"};
            }
            default:
                // A letter of Latin-1 where the terminal does not say it sends UTF-8: a lead
                // byte of UTF-8, told from one only by the byte after it.
                if (!utf8_) {
                    return {std::string(1, static_cast<char>(0xC2 + below(0xF5 - 0xC2))), true};
                }
                return {"q"};
        }
    }

    std::mt19937& random_;
    bool utf8_;
};

unsigned long from_environment(const char* name, unsigned long fallback) {
    const char* const value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : fallback;
}

std::string printable(const std::string& bytes) {
    return testing::PrintToString(bytes);
}

TEST(closing_key_drawn_at_random, leaves_the_typeahead_from_a_key_on) {
    const unsigned long seed = from_environment("TOVRIN_KEY_PROPERTY_SEED", 20261224);
    const unsigned long cases = from_environment("TOVRIN_KEY_PROPERTY_CASES", 60);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    unsigned long retyped = 0;
    unsigned long judged = 0;
    for (unsigned long run = 0; run < cases; ++run) {
        const bool utf8 = random() % 4 != 0;
        key_drawer draw(random, utf8);
        const drawn_key closing = draw.any(false);
        std::vector<drawn_key> typeahead;
        const std::size_t count = 1 + random() % 3;
        bool after_escape = closing.ends_in_escape;
        for (std::size_t at = 0; at < count; ++at) {
            typeahead.push_back(draw.any(after_escape));
            after_escape = typeahead.back().ends_in_escape;
        }
        // The keys that telling where the keys end reads into: the first if the closing key
        // is told by reading past it, and each after a key read into that is told so too.
        std::size_t taken = 0;
        for (bool reads_on = closing.read_past; reads_on && taken < typeahead.size();) {
            reads_on = typeahead[taken++].read_past;
        }
        std::string stream = closing.bytes;
        std::string left;
        // Where a piece must end: before each click's release.
        std::vector<std::size_t> cuts;
        if (closing.release_at > 0) {
            cuts.push_back(closing.release_at);
        }
        for (std::size_t at = 0; at < typeahead.size(); ++at) {
            if (typeahead[at].release_at > 0) {
                cuts.push_back(stream.size() + typeahead[at].release_at);
            }
            stream += typeahead[at].bytes;
            left += at >= taken ? typeahead[at].bytes : "";
        }

        SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(run) + ": " +
                     (utf8 ? "UTF-8 " : "IUTF8 off ") + printable(closing.bytes) + " then " +
                     printable(stream.substr(closing.bytes.size())));
        // Random pieces, up to 10 ms apart: far less than the shortest wait for a key's rest.
        std::vector<std::pair<std::string, useconds_t>> pieces;
        for (std::size_t at = 0; at < stream.size();) {
            std::size_t most = stream.size() - at;
            for (const std::size_t cut : cuts) {
                most = cut > at ? std::min(most, cut - at) : most;
            }
            const std::size_t piece = 1 + random() % most;
            pieces.emplace_back(stream.substr(at, piece),
                                static_cast<useconds_t>(random() % 10000));
            at += piece;
        }
        // A case counts only where the pieces were typed as drawn: a test descheduled for
        // longer than a key's shortest wait between two pieces types another case, which is
        // typed again.
        bool typed_as_drawn = false;
        int retypings = -1;
        for (int attempt = 0; attempt < 5 && !typed_as_drawn; ++attempt) {
            ++retypings;
            pty_child tovrin(program, utf8 ? terminal_as_a_line_editor_has_it
                                           : terminal_as_a_line_editor_has_it_without_iutf8);
            ASSERT_TRUE(tovrin.read_until("int a="));
            tovrin.type("1\r+2\r");
            ASSERT_TRUE(tovrin.read_until("sum=3;"));
            auto longest_gap = std::chrono::steady_clock::duration::zero();
            auto last_write = std::chrono::steady_clock::now();
            for (const auto& [bytes, then_sleep] : pieces) {
                const auto now = std::chrono::steady_clock::now();
                longest_gap = std::max(longest_gap, now - last_write);
                tovrin.type(bytes);
                last_write = std::chrono::steady_clock::now();
                usleep(then_sleep);
            }
            const int status = tovrin.wait();
            const std::string unread = tovrin.take_unread_input();
            typed_as_drawn = longest_gap < std::chrono::milliseconds(40);
            if (typed_as_drawn) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                EXPECT_EQ(printable(unread), printable(left));
            }
        }
        ASSERT_TRUE(typed_as_drawn) << "five times a piece came 40 ms or more after the last";
        ++judged;
        retyped += retypings > 0 ? 1 : 0;
        if (testing::Test::HasFailure()) {
            break;  // the first case that fails is the one to look at
        }
    }
    // On a busy machine some cases are typed again: how many shows how much of the draw was
    // judged as drawn at the first try.
    std::printf("closing_key_drawn_at_random: %lu cases judged, %lu of them typed again\n", judged,
                retyped);
    RecordProperty("cases_typed_again", static_cast<int>(retyped));
}

}  // namespace
