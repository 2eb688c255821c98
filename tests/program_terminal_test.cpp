// The real Tovrin on a pseudo-terminal, as a user at a terminal runs it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/child_exec.hpp"
#include "support/child_setups.hpp"
#include "support/key_streams.hpp"
#include "support/program_under_test.hpp"
#include "support/pty_child.hpp"
#include "support/unwritable_outputs.hpp"

namespace {

// The terminal's line discipline turns each line feed into CR LF on the way out.
constexpr const char* full_transcript = "int a=12;\r\nchar x='+';\r\nint b=30;\r\nsum=42;x";

TEST(program_at_a_terminal, takes_a_pasted_burst_and_restores_the_terminal_exactly) {
    pty_child tovrin(program);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("12\r+30\rx");
    const int status = tovrin.wait();
    EXPECT_EQ(tovrin.output(), full_transcript);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

TEST(program_at_a_terminal, loses_no_key_typed_before_it_was_ready) {
    pty_child tovrin(program);
    tovrin.type("12\r+30\rx");  // most likely still in the terminal's line mode, and echoed
    const int status = tovrin.wait();
    EXPECT_TRUE(tovrin.output().ends_with("sum=42;x")) << tovrin.output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(program_at_a_terminal, shows_each_piece_before_it_waits_for_the_next_key) {
    pty_child tovrin(program);
    const struct {
        const char* key;
        const char* shown;
    } steps[] = {{"1", "int a=1"}, {"2", "12"}, {"\r", ";\r\nchar x='"}, {"+", "+';\r\nint b="},
                 {"3", "3"},       {"0", "30"}, {"\n", ";\r\nsum=42;"},  {"x", "x"}};
    ASSERT_TRUE(tovrin.read_until("int a="));
    for (const auto& step : steps) {
        tovrin.type(step.key);
        EXPECT_TRUE(tovrin.read_until(step.shown)) << "after key " << step.key;
    }
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), full_transcript);
}

TEST(program_at_a_terminal, reads_keys_unprocessed_but_keeps_output_processing_and_signals) {
    pty_child tovrin(program);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(tovrin.read_until("int a="));
    const termios during = tovrin.attributes();
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | INLCR | IGNCR | IXON), 0u);
    EXPECT_EQ(during.c_lflag & ISIG, before.c_lflag & ISIG);
    EXPECT_EQ(during.c_oflag, before.c_oflag);
    EXPECT_EQ(during.c_cc[VMIN], 1);
    EXPECT_EQ(during.c_cc[VTIME], 0);
    // Keys that a terminal would otherwise act on arrive as keys: ^S, ^V and ^O.
    tovrin.type("\x13\x16\x0f\r\r\r.");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=\x13\x16\x0f;\r\nchar x='\r';\r\nint b=;\r\nsum=;.");
}

TEST(program_at_a_terminal, waits_for_keys_on_a_nonblocking_terminal) {
    pty_child tovrin(program, standard_input_and_output_nonblocking);
    ASSERT_TRUE(tovrin.read_until("int a="));
    usleep(1000 * 1000);  // a key a second later, as a person types
    tovrin.type("12\r+30\rx");
    const int status = tovrin.wait();
    EXPECT_EQ(tovrin.output(), full_transcript);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // It slept while it waited: a wait that spins would have taken most of that second.
    EXPECT_LT(tovrin.processor_time(), std::chrono::milliseconds(300))
        << tovrin.processor_time().count() << " us";
}

// What a crashed full-screen program may leave: no output processing, so a line feed would
// not return to the left edge; and stripping of the eighth bit of each key.
void terminal_without_output_processing_and_stripping_keys() {
    termios attributes{};
    tcgetattr(STDIN_FILENO, &attributes);
    attributes.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR);
    attributes.c_iflag |= ISTRIP;
    tcsetattr(STDIN_FILENO, TCSANOW, &attributes);
}

TEST(program_at_a_terminal, left_raw_by_another_program_still_starts_lines_at_the_edge) {
    pty_child tovrin(program, terminal_without_output_processing_and_stripping_keys);
    ASSERT_TRUE(tovrin.read_until("int a="));
    // 0xAB is '+' with the eighth bit set: as typed, it is no operator key.
    tovrin.type(
        "1\r\xab"
        "2\r.");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=1;\r\nchar x='\xab';\r\nint b=2;\r\nsum=;.");
    const termios after = tovrin.attributes();
    EXPECT_EQ(after.c_oflag & (OPOST | ONLCR), 0u) << "the user's settings come back";
    EXPECT_EQ(after.c_iflag & ISTRIP, static_cast<tcflag_t>(ISTRIP));
}

// Runs the dialogue 1 + 2 up to the wait for the closing key.
bool waits_for_the_closing_key(pty_child& tovrin) {
    if (!tovrin.read_until("int a=")) {
        return false;
    }
    tovrin.type("1\r+2\r");
    return tovrin.read_until("sum=3;");
}

// A closing key of several bytes is taken whole: nothing of it is left in the terminal's
// queue for the shell (which would read the rest of an arrow key as typed text), and the
// echo is its first byte alone.
struct closing_key_case {
    const char* name;
    std::string key;
    const char* echo;
    void (*child_setup)() = nullptr;
};

void PrintTo(const closing_key_case& row, std::ostream* out) {
    *out << row.name;
}

const closing_key_case closing_keys[] = {
    {"up_arrow", "\x1b[A", "\x1b"},
    {"f1", "\x1bOP", "\x1b"},
    {"delete", "\x1b[3~", "\x1b"},
    {"shift_f5", "\x1b[15;2~", "\x1b"},
    {"alt_x", "\x1bx", "\x1b"},
    {"u_umlaut_in_utf8", "\xc3\xbc", "\xc3"},
    {"euro_sign_in_utf8", "\xe2\x82\xac", "\xe2"},
    {"plain_q", "q", "q"},
    {"alt_u_umlaut", "\x1b\xc3\xbc", "\x1b"},
    {"alt_e_acute", "\x1b\xc3\xa9", "\x1b"},
    {"linux_console_f1", "\x1b[[A", "\x1b"},
    {"rxvt_shift_home", "\x1b[7$", "\x1b"},
    {"thumbs_up_with_skin_tone", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", "\xf0"},
    {"flag_of_two_regional_indicators", "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", "\xf0"},
    {"heart_with_variation_selector", "\xe2\x9d\xa4\xef\xb8\x8f", "\xe2"},
    {"family_zwj_sequence",
     "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", "\xf0"},
    {"bracketed_paste", "\x1b[200~echo pasted\x1b[201~", "\x1b"},
    {"control_f1_single_shift_with_a_modifier", "\x1bO1;5P", "\x1b"},
    {"shift_f2_single_shift_of_older_terminals", "\x1bO2Q", "\x1b"},
    {"alt_up_arrow", "\x1b\x1b[A", "\x1b"},
    {"alt_right_in_application_mode", "\x1b\x1bOC", "\x1b"},
    {"alt_f5", "\x1b\x1b[15~", "\x1b"},
    {"escape_twice", "\x1b\x1b", "\x1b"},
    {"family_of_seven_with_skin_tones", family_with_skin_tones(7), "\xf0"},
    {"family_of_ten_with_skin_tones", family_with_skin_tones(10), "\xf0"},
    {"e_acute_in_latin1", "\xe9", "\xe9", terminal_in_one_byte_a_character},
    {"alt_e_acute_in_latin1", "\x1b\xe9", "\x1b", terminal_in_one_byte_a_character},
    {"up_arrow_in_latin1", "\x1b[A", "\x1b", terminal_in_one_byte_a_character},
};

class closing_key_at_a_terminal : public testing::TestWithParam<closing_key_case> {};

TEST_P(closing_key_at_a_terminal, is_taken_whole_and_echoed_as_its_first_byte) {
    pty_child tovrin(program, GetParam().child_setup);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    tovrin.type(GetParam().key);
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(tovrin.output(),
              std::string("int a=1;\r\nchar x='+';\r\nint b=2;\r\nsum=3;") + GetParam().echo);
    EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()), testing::PrintToString(""));
}

INSTANTIATE_TEST_SUITE_P(keys, closing_key_at_a_terminal, testing::ValuesIn(closing_keys),
                         [](const auto& row) { return std::string(row.param.name); });

// Keys typed at once after the closing key (as a paste, or fast typing, sends them) are the
// next reader's: the closing key ends where its own bytes do. Where telling its end takes
// reading past it, the key read into is taken whole as well, so that what is left begins
// at a key; where that key too ends only by reading past it (an emoji), the byte read past
// goes with it.
struct typeahead_case {
    const char* name;
    std::string key;
    const char* left = "ls";
    void (*child_setup)() = nullptr;
};

void PrintTo(const typeahead_case& row, std::ostream* out) {
    *out << row.name;
}

const std::string flag = "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7";

std::string repeated(const std::string& bytes, int times) {
    std::string out;
    for (int at = 0; at < times; ++at) {
        out += bytes;
    }
    return out;
}
const std::string family = family_with_skin_tones(3);
const std::string paste = "\x1b[200~echo two\r\x1b[201~";

const typeahead_case keys_before_typeahead[] = {
    {"up_arrow", "\x1b[A"},
    {"u_umlaut_in_utf8", "\xc3\xbc"},
    {"plain_q", "q"},
    {"rxvt_shift_home", "\x1b[7$"},
    {"control_f1_single_shift_with_a_modifier", "\x1bO1;5P"},
    {"alt_up_arrow", "\x1b\x1b[A"},
    {"bracketed_paste", paste},
    // Keys that end only where the next begins, and the key after them taken whole.
    {"escape_twice_then_up", "\x1b\x1b\x1b[A"},
    {"escape_twice_then_up_in_application_mode", "\x1b\x1b\x1bOA"},
    {"escape_twice_then_u_umlaut", "\x1b\x1b\xc3\xbc"},
    {"escape_twice_then_a_paste", "\x1b\x1b" + paste},
    {"escape_twice_then_thumbs_up", std::string("\x1b\x1b") + thumbs_up, "s"},
    {"thumbs_up_then_up", std::string(thumbs_up) + "\x1b[A"},
    {"thumbs_up_then_f5", std::string(thumbs_up) + "\x1b[15~"},
    {"thumbs_up_then_a_paste", thumbs_up + paste},
    {"flag_then_flag", flag + flag, "s"},
    {"thumbs_up_then_a_family", thumbs_up + family, "s"},
    {"lead_byte_then_up", "\xc3\x1b[A"},
    {"lead_byte_then_u_umlaut", "\xc3\xc3\xbc"},
    // Mouse reports and the late replies of control strings, each one key.
    {"x10_mouse_report", "\x1b[M#!!"},
    {"normal_mouse_report_past_ascii",
     "\x1b[M#\xa0"
     "0"},
    // A click, press to release, in each kind of report; a wheel, motion or release report
    // alone. Typed at once after a press, the next key is read to tell whether it is the
    // release, and goes with the click.
    {"x10_click", "\x1b[M !!\x1b[M#!!"},
    {"sgr_click", "\x1b[<0;10;5M\x1b[<0;10;5m"},
    {"urxvt_click", "\x1b[32;10;5M\x1b[35;10;5M"},
    {"drag", "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<32;12;5M\x1b[<0;12;5m"},
    {"x10_wheel", "\x1b[M`!!"},
    {"sgr_wheel", "\x1b[<64;10;5M"},
    {"sgr_motion", "\x1b[<35;10;5M"},
    {"sgr_release_alone", "\x1b[<0;10;5m"},
    {"x10_press_then_typeahead_at_once", "\x1b[M !!", "s"},
    {"sgr_press_then_up", "\x1b[<0;10;5M\x1b[A"},
    // The UTF-8 mouse: values past 95 are characters of two bytes.
    {"utf8_mouse_column_100", "\x1b[M#\xc2\x84%"},
    {"utf8_mouse_column_230_row_100", "\x1b[M#\xc4\x86\xc2\x84"},
    {"utf8_mouse_click", "\x1b[M \xc2\x84%\x1b[M#\xc2\x84%"},
    // Without mode 1005, at a column and row that read as one character, the release goes
    // with the press; its own row then takes the byte typed after it.
    {"raw_far_column_click", "\x1b[M \xc3\x90\x1b[M#\xc3\x90", "s"},
    // Replies with intermediate bytes, and rxvt's '$' after digits alone.
    {"decrpm_reply_of_a_private_mode", "\x1b[?2004;2$y"},
    {"decrpm_reply_of_an_ansi_mode", "\x1b[4;2$y"},
    {"rxvt_shift_f11", "\x1b[23$"},
    // Alt with a control string, and strings cancelled by CAN.
    {"alt_osc_reply", "\x1b\x1b]11;rgb:0/0/0\x07"},
    {"alt_dcs_reply", "\x1b\x1bP>|x\x1b\\"},
    {"alt_apc_reply", "\x1b\x1b_Gi=1;OK\x1b\\"},
    {"alt_pm_string", "\x1b\x1b^x\x1b\\"},
    {"alt_sos_string", "\x1b\x1bXx\x1b\\"},
    {"osc_cancelled_by_can", "\x1b]0;x\x18"},
    {"dcs_cancelled_by_can", "\x1bP1$r\x18"},
    // A run of keys that each end only where the next begins is taken together, and the
    // byte after the run goes with it.
    {"ten_escapes", std::string(10, '\x1b'), "s"},
    {"fifty_thumbs_up", repeated(thumbs_up, 50), "s"},
    {"osc_reply_ended_by_bel", "\x1b]11;rgb:0000/0000/0000\x07"},
    {"osc_reply_ended_by_st", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\"},
    {"dcs_reply", "\x1bP1$r0m\x1b\\"},
    {"apc_reply", "\x1b_Gi=1;OK\x1b\\"},
    {"pm_string", "\x1b^x\x1b\\"},
    {"sos_string", "\x1bXx\x1b\\"},
    // Bytes that UTF-8 never uses are keys of one byte.
    {"byte_c0", "\xc0"},
    {"byte_ff", "\xff"},
    // A terminal that sends UTF-8 without saying so (IUTF8 off): its keys are whole too,
    // and a Latin-1 letter, a lead byte in UTF-8, ends with the byte typed at once after it.
    {"u_umlaut_without_iutf8", "\xc3\xbc", "ls", terminal_in_one_byte_a_character},
    {"alt_o_umlaut_without_iutf8", "\x1b\xc3\xb6", "ls", terminal_in_one_byte_a_character},
    {"thumbs_up_with_skin_tone_without_iutf8", std::string(thumbs_up) + skin_tone, "s",
     terminal_in_one_byte_a_character},
    {"up_arrow_without_iutf8", "\x1b[A", "ls", terminal_in_one_byte_a_character},
    {"byte_ff_without_iutf8", "\xff", "ls", terminal_in_one_byte_a_character},
    {"e_acute_in_latin1", "\xe9", "s", terminal_in_one_byte_a_character},
    {"alt_e_acute_in_latin1", "\x1b\xe9", "s", terminal_in_one_byte_a_character},
};

class closing_key_then_typeahead : public testing::TestWithParam<typeahead_case> {};

TEST_P(closing_key_then_typeahead, leaves_the_typeahead_for_the_next_reader) {
    pty_child tovrin(program, GetParam().child_setup);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    tovrin.type(GetParam().key + "ls");
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()),
              testing::PrintToString(GetParam().left));
}

INSTANTIATE_TEST_SUITE_P(keys, closing_key_then_typeahead, testing::ValuesIn(keys_before_typeahead),
                         [](const auto& row) { return std::string(row.param.name); });

// A terminal or a link that is slow to pass a key's bytes on: a key not whole yet waits
// long for its rest, and a paste for its end marker; the keys typed after it stay.
struct slow_key_case {
    const char* name;
    std::vector<std::string> pieces;  // 100 ms apart; "ls" comes with the last
    const char* left = "ls";
};

void PrintTo(const slow_key_case& row, std::ostream* out) {
    *out << row.name;
}

const slow_key_case slow_keys[] = {
    {"escape_bracket_then_its_final", {"\x1b[", "A"}},
    {"escape_o_then_its_final", {"\x1bO", "P"}},
    {"function_key_a_byte_at_a_time_after_escape_bracket", {"\x1b[", "1", "5", "~"}},
    {"euro_sign_a_byte_at_a_time", {"\xe2", "\x82", "\xac"}},
    {"family_a_person_at_a_time",
     {"\xf0\x9f\x91\xa8\xe2\x80\x8d", "\xf0\x9f\x91\xa9\xe2\x80\x8d", "\xf0\x9f\x91\xa7"},
     "s"},
    {"mouse_report_in_pieces", {"\x1b[M", "#!", "!"}},
    {"paste_in_pieces", {"\x1b[200~echo one\r", "echo two\r", "\x1b[201~"}},
    {"paste_start_marker_split", {"\x1b[20", "0~hello\x1b[201~"}},
    {"paste_end_marker_split", {"\x1b[200~hello\x1b[20", "1~"}},
    {"osc_reply_in_pieces", {"\x1b]11;", "rgb:0/0/0", "\x07"}},
};

class closing_key_in_slow_pieces : public testing::TestWithParam<slow_key_case> {};

TEST_P(closing_key_in_slow_pieces, is_gathered_whole_and_leaves_the_typeahead) {
    pty_child tovrin(program);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    const std::vector<std::string>& pieces = GetParam().pieces;
    for (std::size_t at = 0; at < pieces.size(); ++at) {
        if (at > 0) {
            usleep(100 * 1000);
        }
        tovrin.type(at + 1 < pieces.size() ? pieces[at] : pieces[at] + "ls");
    }
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()),
              testing::PrintToString(GetParam().left));
}

INSTANTIATE_TEST_SUITE_P(keys, closing_key_in_slow_pieces, testing::ValuesIn(slow_keys),
                         [](const auto& row) { return std::string(row.param.name); });

// A click as a person makes it: the release 100 ms after the press, and the next key typed
// 300 ms after that, which stays for the next reader.
struct click_case {
    const char* name;
    const char* press;
    const char* release;
};

void PrintTo(const click_case& row, std::ostream* out) {
    *out << row.name;
}

const click_case clicks[] = {
    {"x10", "\x1b[M !!", "\x1b[M#!!"},
    {"sgr", "\x1b[<0;10;5M", "\x1b[<0;10;5m"},
    {"urxvt", "\x1b[32;10;5M", "\x1b[35;10;5M"},
    {"utf8", "\x1b[M \xc2\x84%", "\x1b[M#\xc2\x84%"},
    {"sgr_right_button", "\x1b[<2;10;5M", "\x1b[<2;10;5m"},
    // A mouse's back button, button 8, as xterm reports it.
    {"sgr_button_8", "\x1b[<128;10;5M", "\x1b[<128;10;5m"},
    {"normal_button_8", "\x1b[M\xa0*%", "\x1b[M#*%"},
};

class closing_click_at_a_terminal : public testing::TestWithParam<click_case> {};

TEST_P(closing_click_at_a_terminal, is_one_key_from_press_to_release) {
    pty_child tovrin(program);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    tovrin.type(GetParam().press);
    usleep(100 * 1000);
    tovrin.type(GetParam().release);
    usleep(300 * 1000);
    tovrin.type("ls");
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
    EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()), testing::PrintToString("ls"));
}

INSTANTIATE_TEST_SUITE_P(reports, closing_click_at_a_terminal, testing::ValuesIn(clicks),
                         [](const auto& row) { return std::string(row.param.name); });

// X10's compatibility mode reports presses alone: the wait for the release ends the key,
// and a key typed later stays.
TEST(closing_click_at_a_terminal, whose_release_never_comes_ends_after_the_wait) {
    pty_child tovrin(program);
    const termios before = tovrin.initial_attributes();
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    tovrin.type("\x1b[M !!");
    usleep(1300 * 1000);
    tovrin.type("ls");
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
    EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()), testing::PrintToString("ls"));
}

// A terminal or a link that is slow to pass a key's bytes on: bytes of one key that arrive
// a little apart are still one key.
TEST(closing_key_at_a_terminal, is_gathered_from_bytes_that_arrive_apart) {
    pty_child tovrin(program);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    for (const char* byte : {"\x1b", "[", "1", "5", "~"}) {
        tovrin.type(byte);
        usleep(20 * 1000);
    }
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()), testing::PrintToString(""));
}

// Input that no terminal sends as one key still ends: a paste or a control string whose end
// never comes is ended by a second of silence, or by its cap while bytes keep coming; a
// flood of ESCs is taken as keys of two, once through.
TEST(closing_key_at_a_terminal, of_a_paste_that_never_ends_ends_after_a_silence) {
    pty_child tovrin(program);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    tovrin.type("\x1b[200~echo one\r");
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()), testing::PrintToString(""));
}

// A paste of a few mebibytes of script lines: without its end marker `size` bytes in all.
std::string pasted_script(std::size_t size) {
    const std::string line = "echo a line of a pasted script\r";
    std::string text = "\x1b[200~";
    while (text.size() + line.size() <= size) {
        text += line;
    }
    return text + std::string(size - text.size(), 'x');
}

// A paste of any real size is one key, read in pieces that never run past it: the keys
// typed at once after it stay. (A paste at the cap, 64 MiB, takes too long for the suite;
// bench/measure.py types one.) The typist stops once the program has ended and the
// terminal takes no more, as a program that stopped reading too soon leaves it.
TEST(closing_key_at_a_terminal, of_a_paste_of_two_mebibytes_is_one_key) {
    pty_child tovrin(program);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    const std::string keys = pasted_script(std::size_t{2} << 20) + "\x1b[201~ls";
    std::atomic<bool> ended = false;
    std::thread typist([&] {
        for (std::string_view rest = keys; !rest.empty();) {
            const std::size_t took = tovrin.type_nonblocking(rest);
            if (took == 0 && ended) {
                break;
            }
            rest.remove_prefix(took);
        }
    });
    const int status = tovrin.wait();
    ended = true;
    typist.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(tovrin.output(), "int a=1;\r\nchar x='+';\r\nint b=2;\r\nsum=3;\x1b");
    const std::string left = tovrin.take_unread_input();
    EXPECT_EQ(left.size(), 2u);
    EXPECT_EQ(testing::PrintToString(left.substr(0, 40)), testing::PrintToString("ls"));
}

// A long paste whose end marker never comes ends after a second of silence, and a key
// typed after that silence is the shell's.
TEST(closing_key_at_a_terminal, of_a_long_paste_that_goes_silent_leaves_the_later_key) {
    pty_child tovrin(program);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    tovrin.type(pasted_script(std::size_t{256} << 10));
    usleep(2000 * 1000);
    tovrin.type("ls");
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()), testing::PrintToString("ls"));
}

TEST(closing_key_at_a_terminal, of_a_control_string_that_never_ends_ends_at_its_cap) {
    // (The user's terminal echoes nothing once the program has ended: the text typed on
    // after it stays in the terminal's queue, where it cannot flood the transcript.)
    pty_child tovrin(program, terminal_as_a_line_editor_has_it);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    tovrin.type("\x1b]");
    std::atomic<bool> done = false;
    std::thread typist([&] {
        const std::string text(256, 'x');
        while (!done) {
            tovrin.type_nonblocking(text);
        }
    });
    const int status = tovrin.wait();
    done = true;
    typist.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A control string typed on past its cap is cut there to the byte: the rest, and the key
// typed after it, stay.
TEST(closing_key_at_a_terminal, of_a_control_string_past_its_cap_reads_no_byte_more) {
    pty_child tovrin(program, terminal_as_a_line_editor_has_it);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    const std::string stream = "\x1b]" + std::string(5000, 'x') + "ls";
    tovrin.type(stream);
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(tovrin.take_unread_input(), stream.substr(4096));
}

// Presses typed on without end are one click up to its cap, and the program ends.
TEST(closing_key_at_a_terminal, of_a_flood_of_presses_ends_with_the_terminal_restored) {
    pty_child tovrin(program, terminal_as_a_line_editor_has_it);
    const termios before = as_a_line_editor_has_it(tovrin.initial_attributes(), true);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    std::atomic<bool> done = false;
    std::thread typist([&] {
        std::string presses;
        for (int at = 0; at < 40; ++at) {
            presses += "\x1b[M !!";
        }
        while (!done) {
            tovrin.type_nonblocking(presses);
        }
    });
    const int status = tovrin.wait();
    done = true;
    typist.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
}

// A control string cancelled by CAN after any of its bytes ends with the CAN, and the key
// typed after it stays.
TEST(closing_key_at_a_terminal, of_a_control_string_cancelled_anywhere_ends_at_the_cancel) {
    for (const std::string string : {"\x1b]11;rgb:0/0/0", "\x1bP1$r0m", "\x1b_Gi=1;OK"}) {
        for (std::size_t cut = 1; cut <= string.size(); ++cut) {
            SCOPED_TRACE(testing::PrintToString(string.substr(0, cut)));
            pty_child tovrin(program);
            const termios before = tovrin.initial_attributes();
            ASSERT_TRUE(waits_for_the_closing_key(tovrin));
            tovrin.type(string.substr(0, cut) + "\x18ls");
            const int status = tovrin.wait();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_TRUE(same_attributes(tovrin.attributes(), before));
            EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()),
                      testing::PrintToString("ls"));
        }
    }
}

TEST(closing_key_at_a_terminal, of_a_flood_of_escapes_takes_them_and_ends) {
    pty_child tovrin(program);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    tovrin.type(std::string(100000, '\x1b'));
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testing::PrintToString(tovrin.take_unread_input()), testing::PrintToString(""));
}

// The operator key is one code, as the key reader gives it: the rest of a key of several
// bytes goes on to the second operand, as any reader's further codes of one key do.
TEST(operator_key_at_a_terminal, of_several_bytes_gives_its_rest_to_the_second_operand) {
    pty_child tovrin(program);
    ASSERT_TRUE(tovrin.read_until("int a="));
    tovrin.type("1\r\x1b[A30\rx");
    EXPECT_EQ(tovrin.wait(), 0);
    EXPECT_EQ(tovrin.output(), "int a=1;\r\nchar x='\x1b';\r\nint b=[A30;\r\nsum=;x");
}

// A key that is whole but could begin a longer one (Escape, an emoji, a letter that may
// be UTF-8's lead byte on a terminal that does not say it sends UTF-8) is waited on only a
// moment: a key typed well after it is not taken as its rest, and stays for the next reader.
struct later_key_case {
    const char* name;
    std::string key;
    void (*child_setup)() = nullptr;
};

void PrintTo(const later_key_case& row, std::ostream* out) {
    *out << row.name;
}

const later_key_case keys_before_a_later_key[] = {
    {"escape", "\x1b"},
    {"plain_q", "q"},
    {"thumbs_up", thumbs_up},
    {"osc_introducer", "\x1b]"},
    {"e_acute_in_latin1", "\xe9", terminal_in_one_byte_a_character},
    {"lead_byte_without_iutf8", "\xc3", terminal_in_one_byte_a_character},
};

class closing_key_then_another_key_later : public testing::TestWithParam<later_key_case> {};

TEST_P(closing_key_then_another_key_later, leaves_the_later_key_for_the_next_reader) {
    pty_child tovrin(program, GetParam().child_setup);
    ASSERT_TRUE(waits_for_the_closing_key(tovrin));
    tovrin.type(GetParam().key);
    usleep(300 * 1000);  // a person's next key, not the rest of the same one
    tovrin.type("ls");
    const int status = tovrin.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(tovrin.take_unread_input(), "ls");
}

INSTANTIATE_TEST_SUITE_P(keys, closing_key_then_another_key_later,
                         testing::ValuesIn(keys_before_a_later_key),
                         [](const auto& row) { return std::string(row.param.name); });

class program_that_cannot_write_at_a_terminal : public testing::TestWithParam<unwritable_output> {};

TEST_P(program_that_cannot_write_at_a_terminal, stops_at_once_without_waiting_for_keys) {
    pty_child tovrin(program, GetParam().child_setup);
    const int status = tovrin.wait();  // no key is ever typed
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(tovrin.output(), std::string(GetParam().message) + "\r\n");
    EXPECT_TRUE(same_attributes(tovrin.attributes(), tovrin.initial_attributes()));
}

INSTANTIATE_TEST_SUITE_P(outputs, program_that_cannot_write_at_a_terminal,
                         testing::ValuesIn(unwritable_outputs),
                         [](const auto& row) { return std::string(row.param.name); });

#if !TOVRIN_SANITIZED
// Room to start, and for an operand of a few hundred KiB at most.
void little_address_space() {
    const rlimit limit{4 << 20, 4 << 20};
    setrlimit(RLIMIT_AS, &limit);
    no_core_files();
}

TEST(program_out_of_memory, at_a_terminal_ends_cleanly_with_the_terminal_restored) {
    if (TOVRIN_EMULATED) {
        GTEST_SKIP() << "qemu-user applies no RLIMIT_AS to the program it runs";
    }
    pty_child tovrin(program, little_address_space);
    ASSERT_TRUE(tovrin.read_until("int a="));
    // Keys as fast as the terminal takes them, until the program has gone.
    std::atomic<bool> done = false;
    std::thread typist([&] {
        const std::string keys(4096, '7');
        while (!done) {
            tovrin.type_nonblocking(keys);
        }
    });
    const int status = tovrin.wait();
    done = true;
    typist.join();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Keys typed in the moment between the exit and the end of the typing are echoed by
    // the terminal itself, now back in its own mode: only those may follow the message.
    const std::string& output = tovrin.output();
    const std::string message = "Tovrin: out of memory\r\n";
    const std::size_t at = output.rfind(message);
    ASSERT_NE(at, std::string::npos) << testing::PrintToString(output.substr(output.size() - 40));
    EXPECT_EQ(output.find_first_not_of('7', at + message.size()), std::string::npos)
        << testing::PrintToString(output.substr(at));
    EXPECT_TRUE(same_attributes(tovrin.attributes(), tovrin.initial_attributes()));
}
#endif

}  // namespace
