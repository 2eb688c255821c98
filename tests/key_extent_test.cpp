#include "key_extent.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "joining_class.hpp"
#include "support/first_key.hpp"
#include "support/key_streams.hpp"
#include "support/utf8_path.hpp"

namespace {

struct key_case {
    const char* name;
    std::string stream;  // the key, then whatever was typed after it
    std::size_t key_length;
    key_encoding encoding = key_encoding::utf8;
};

void PrintTo(const key_case& row, std::ostream* out) {
    *out << row.name;
}

std::string repeated(const std::string& bytes, int times) {
    std::string out;
    for (int at = 0; at < times; ++at) {
        out += bytes;
    }
    return out;
}

// A click of exactly `length` bytes: a press, then motion reports with the button held, the
// last of them with its row padded with zeros so that it ends at `length` (from 16 on).
std::string click_of_length(std::size_t length) {
    std::string click = "\x1b[M !!";
    while (length - click.size() >= 20) {
        click += "\x1b[<32;1;1M";
    }
    return click + "\x1b[<32;1;" + std::string(length - click.size() - 10, '0') + "1M";
}

// A thumbs up with more skin tones after it than any key is taken with.
std::string thumbs_up_with_skin_tones(int tones) {
    std::string key = thumbs_up;
    for (int tone = 0; tone < tones; ++tone) {
        key += skin_tone;
    }
    return key;
}

const key_case key_cases[] = {
    {"plain_letter", "qz", 1},
    {"enter", "\rz", 1},
    {"up_arrow", "\x1b[Az", 3},
    {"delete", "\x1b[3~z", 4},
    {"shift_f5_with_parameters", "\x1b[15;2~z", 7},
    // Both ends of the final bytes' range, and rxvt's finals beyond it.
    {"final_byte_at_sign", "\x1b[2@z", 4},
    {"final_byte_tilde", "\x1b[2~z", 4},
    {"rxvt_shift_home", "\x1b[7$ls", 4},
    {"rxvt_control_home", "\x1b[7^ls", 4},
    {"linux_console_f1", "\x1b[[Als", 4},
    {"f1_single_shift", "\x1bOPz", 3},
    {"up_in_application_mode", "\x1bOAz", 3},
    // Single shifts with modifier parameters, as xterm and older terminals send them.
    {"control_f1_single_shift_with_two_parameters", "\x1bO1;5Pz", 6},
    {"shift_f2_single_shift_with_one_parameter", "\x1bO2Qz", 4},
    // Every parameter byte, '<' to '?' too, and a final byte that is no capital letter, as
    // a keypad's keys send in application mode (ESC O 2 j, Shift with keypad '*').
    {"single_shift_with_private_parameters", "\x1bO?1;<=>Pz", 9},
    {"keypad_single_shift_with_a_lowercase_final", "\x1bO2jz", 4},
    {"keypad_single_shift_with_a_tilde_final", "\x1bO5~z", 4},
    {"single_shift_cut_by_a_control_byte", "\x1bO1;\rz", 4},
    {"single_shift_cut_by_escape", "\x1bO1\x1b[A", 3},
    {"endless_single_shift_parameters_stop_at_the_longest_sequence",
     "\x1bO" + std::string(100, '1'), key_extent::longest_sequence},
    // Alt with a key that is itself an escape sequence: ESC and the whole sequence.
    {"alt_up_arrow", "\x1b\x1b[Als", 4},
    {"alt_right_in_application_mode", "\x1b\x1bOCls", 4},
    {"alt_f5", "\x1b\x1b[15~ls", 6},
    {"alt_linux_console_f1", "\x1b\x1b[[Als", 5},
    {"alt_control_f1_single_shift", "\x1b\x1bO1;5Pls", 7},
    {"escape_twice_alone", "\x1b\x1b", 2},
    {"escape_twice_then_a_letter", "\x1b\x1bls", 2},
    {"escape_three_times", "\x1b\x1b\x1b[A", 2},
    {"alt_x", "\x1bxz", 2},
    {"alt_u_umlaut", "\x1b\xc3\xbcz", 3},
    {"alt_e_acute", "\x1b\xc3\xa9z", 3},
    {"alt_euro_sign", "\x1b\xe2\x82\xacz", 4},
    {"alt_with_a_cut_character", "\x1b\xc3z", 2},
    // A key typed with Alt takes its character as the key alone would: an emoji with what
    // joins it.
    {"alt_thumbs_up_with_a_skin_tone", "\x1b" + thumbs_up_with_skin_tones(1) + "ls", 9},
    {"alt_thumbs_up_then_a_letter", "\x1b" + thumbs_up_with_skin_tones(0) + "ls", 5},
    {"lone_escape_at_the_end", "\x1b", 1},
    {"control_sequence_cut_by_a_control_byte", "\x1b[1\rz", 3},
    {"control_sequence_cut_by_escape", "\x1b[1\x1b[A", 3},
    {"endless_parameters_stop_at_the_longest_sequence", "\x1b[" + std::string(100, '1'),
     key_extent::longest_sequence},
    // Bracketed pastes: to the end marker, whatever is pasted before it.
    {"paste", "\x1b[200~echo pasted\x1b[201~ls", 23},
    {"paste_holding_escapes_and_a_broken_marker", "\x1b[200~a\x1b[A\x1b[201x\x1b\x1b[201~z", 23},
    {"parameter_200_among_others_is_no_paste", "\x1b[1;200~z", 8},
    {"parameter_2000_is_no_paste", "\x1b[2000~z", 7},
    // UTF-8: both sides of each boundary of the lead bytes' ranges.
    {"byte_c1_begins_no_character", "\xc1\xbfz", 1},
    {"lead_c2", "\xc2\xa0z", 2},
    {"lead_df", "\xdf\xbfz", 2},
    {"lead_e0", "\xe0\xa0\x80z", 3},
    {"lead_ef", "\xef\xbf\xbdz", 3},
    {"lead_f0", "\xf0\x90\x80\x80z", 4},
    {"lead_f4", "\xf4\x8f\xbf\xbfz", 4},
    {"byte_f5_begins_no_character", "\xf5\x80\x80\x80z", 1},
    {"byte_ff_begins_no_character", "\xffz", 1},
    {"stray_continuation_byte", "\xbcz", 1},
    // A character cut short ends before the byte that cuts it.
    {"character_cut_by_a_letter", "\xe2z", 1},
    {"character_cut_by_a_second_lead_byte", "\xdf\xdf\xbf", 1},
    {"character_cut_by_a_lead_byte_after_one_continuation", "\xe2\x82\xc3\xbc", 2},
    {"character_cut_by_escape", "\xe2\x1b[A", 1},
    {"u_umlaut_then_ls", "\xc3\xbcls", 2},
    // Emoji, and what Unicode joins to one.
    {"emoji_then_a_letter", "\xf0\x9f\x98\x80z", 4},
    {"emoji_then_an_emoji", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80", 4},
    {"emoji_with_skin_tone", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbdz", 8},
    {"emoji_with_variation_selector", "\xe2\x9d\xa4\xef\xb8\x8fz", 6},
    {"flag_of_two_regional_indicators", "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7z", 8},
    {"flag_then_a_flag", "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa", 8},
    {"lone_regional_indicator", "\xf0\x9f\x87\xabz", 4},
    {"zwj_sequence", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7z",
     18},
    {"emoji_after_extend_without_a_joiner_is_another_key",
     "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd\xf0\x9f\x91\x8d", 8},
    {"joiner_then_a_letter", "\xf0\x9f\x91\xa8\xe2\x80\x8dz", 7},
    {"joiner_after_a_flag_joins_no_emoji",
     "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7\xe2\x80\x8d\xf0\x9f\x98\x80", 11},
    {"tag_sequence_with_its_cancel_tag",
     "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xa5\xf3\xa0\x81\xae"
     "\xf3\xa0\x81\xa7\xf3\xa0\x81\xbfz",
     28},
    {"emoji_cut_short_after_it", "\xf0\x9f\x98\x80\xf0\x9f\x8fz", 4},
    {"emoji_with_variation_selector_17", "\xf0\x9f\x91\x8d\xf3\xa0\x84\x80z", 8},
    // A joiner lets an emoji join only right after an emoji and its extend characters.
    {"second_joiner_joins_no_emoji", "\xf0\x9f\x91\xa8\xe2\x80\x8d\xe2\x80\x8d\xf0\x9f\x91\xa9",
     10},
    {"emoji_after_a_joiner_and_a_variation_selector_is_another_key",
     "\xf0\x9f\x91\xa8\xe2\x80\x8d\xef\xb8\x8f\xf0\x9f\x91\xa9", 10},
    // Long sequences are taken whole, up to a number of characters, never inside one.
    {"family_of_seven_with_skin_tones", family_with_skin_tones(7) + "ls", 74},
    {"family_of_ten_with_skin_tones", family_with_skin_tones(10) + "ls", 107},
    {"sequence_of_the_most_characters", thumbs_up_with_skin_tones(30) + "ls",
     4 * key_extent::longest_emoji_sequence},
    {"sequence_past_the_most_characters_ends_between_two", thumbs_up_with_skin_tones(40),
     4 * key_extent::longest_emoji_sequence},
    // What cannot be told from typeahead without reading the next key stays a key alone: a
    // letter and a combining accent, or a keycap (a digit, a variation selector, the keycap).
    {"letter_then_combining_accent", "e\xcc\x81", 1},
    {"keycap_digit", "1\xef\xb8\x8f\xe2\x83\xa3", 1},
    // Mouse reports: X10 and normal ones are ESC [ M and three bytes of any value, ESC and
    // bytes past 0x7F among them; SGR and urxvt ones end with their final byte.
    {"x10_mouse_report", "\x1b[M !!ls", 6},
    {"mouse_report_of_any_bytes", "\x1b[M\x1b\xa0\x30ls", 6},
    {"mouse_report_far_right", "\x1b[M \xff\xffls", 6},
    {"sgr_mouse_report", "\x1b[<0;12;5Mls", 10},
    {"urxvt_mouse_report", "\x1b[32;12;5Mls", 10},
    // A click is one key: a button's press goes on through the reports after it (motion
    // while it is held, other buttons) up to a release report, of that button where the
    // report says which; a release, a motion or a wheel report alone is whole. Buttons 8 to
    // 11 (a mouse's back and forward buttons, codes 128 to 131) click as the first three do.
    {"x10_click", "\x1b[M !!\x1b[M#!!ls", 12},
    {"x10_press_then_a_letter", "\x1b[M !!ls", 6},
    {"x10_release_alone", "\x1b[M#!!\x1b[M#!!", 6},
    {"x10_wheel_alone", "\x1b[M`!!\x1b[M#!!", 6},
    {"x10_extra_button_click", "\x1b[M\xa0!!\x1b[M#!!ls", 12},
    {"x10_button_11_click", "\x1b[M\xa3!!\x1b[M#!!ls", 12},
    {"x10_motion_alone", "\x1b[MC!!\x1b[M#!!", 6},
    {"x10_motion_with_a_button_held", "\x1b[M@!!\x1b[M#!!", 6},
    {"x10_drag", "\x1b[M !!\x1b[M@\"!\x1b[M#\"!ls", 18},
    {"sgr_click", "\x1b[<0;12;5M\x1b[<0;12;5mls", 20},
    {"sgr_click_ends_at_its_own_button_s_release", "\x1b[<0;1;1M\x1b[<2;1;1m\x1b[<0;1;1mls", 27},
    {"sgr_release_alone", "\x1b[<0;12;5m\x1b[<0;12;5mls", 10},
    {"sgr_wheel_alone", "\x1b[<64;12;5M\x1b[<0;12;5mls", 11},
    {"sgr_wheel_left_alone", "\x1b[<66;12;5M\x1b[<0;12;5mls", 11},
    {"sgr_extra_button_click", "\x1b[<128;12;5M\x1b[<128;12;5mls", 24},
    {"sgr_extra_button_click_ends_at_its_own_release", "\x1b[<128;1;1M\x1b[<0;1;1m\x1b[<128;1;1mls",
     31},
    {"sgr_first_button_click_ends_not_at_an_extra_button_s_release",
     "\x1b[<0;1;1M\x1b[<128;1;1m\x1b[<0;1;1mls", 29},
    {"sgr_motion_alone", "\x1b[<35;12;5M\x1b[<0;12;5mls", 11},
    {"urxvt_click", "\x1b[32;12;5M\x1b[35;12;5Mls", 20},
    {"urxvt_release_alone", "\x1b[35;12;5M\x1b[35;12;5Mls", 10},
    {"press_then_an_arrow", "\x1b[<0;12;5M\x1b[Als", 10},
    {"press_then_a_reply_of_no_report", "\x1b[<0;12;5M\x1b[?1;2;3Mls", 10},
    {"press_then_alt_x", "\x1b[<0;12;5M\x1bxls", 10},
    {"presses_without_end_stop_at_the_longest_click", repeated("\x1b[M !!", 1000),
     (key_extent::longest_click + 5) / 6 * 6},
    {"click_whose_report_ends_at_the_longest_click",
     click_of_length(key_extent::longest_click) + "\x1b[<32;1;1M\x1b[M#!!ls",
     key_extent::longest_click},
    // While a button is held: a wheel report whose low bits are 3 (wheel right) is no
    // release; a raw lead byte as the row ends the press at the byte after it, which may
    // begin the next report; keypad Enter (ESC O M) is no report; the release of a press
    // made with Control held has Control in its code too.
    {"press_then_wheel_right_then_its_release", "\x1b[M !!\x1b[Mc!!\x1b[M#!!ls", 18},
    {"press_with_a_raw_lead_byte_as_its_row_then_its_release", "\x1b[M !\xc5\x1b[M#!!ls", 12},
    {"press_then_keypad_enter", "\x1b[<0;12;5M\x1bOM#!!", 10},
    {"sgr_click_with_control_held", "\x1b[<16;1;1M\x1b[<16;1;1m\x1b[<0;1;1Mls", 20},
    // What is no press: a report of no button (low bits 3) with M, four parameters, or a
    // private marker after a parameter.
    {"sgr_report_of_no_button_alone", "\x1b[<3;1;1M\x1b[<0;1;1mls", 9},
    {"four_parameters_make_no_report", "\x1b[<0;1;1;1M\x1b[<0;1;1mls", 11},
    {"private_marker_after_a_parameter_makes_no_report", "\x1b[3?;1;1M\x1b[35;1;1Mls", 9},
    // The UTF-8 mouse: each value a character where its lead byte says so; a lead byte that
    // no continuation byte follows is a raw byte of the X10 and normal kinds.
    {"utf8_mouse_column_100", "\x1b[M#\xc2\x84%ls", 7},
    {"utf8_mouse_column_230_row_100", "\x1b[M#\xc4\x86\xc2\x84ls", 8},
    {"utf8_mouse_button_past_ascii", "\x1b[M\xc2\x80!!ls", 7},
    {"utf8_mouse_click", "\x1b[M \xc2\x84%\x1b[M#\xc2\x84%ls", 14},
    {"raw_lead_byte_then_a_raw_row", "\x1b[M#\xc5!ls", 6},
    {"raw_lead_byte_as_the_row", "\x1b[M#!\xc5ls", 6},
    // Without mode 1005, a far column's byte and a row's byte that read as one character: an
    // ESC where the row is due is the next report's, and the report was three raw bytes.
    {"raw_far_column_click", "\x1b[M \xc3\x90\x1b[M#\xc3\x90ls", 13},
    {"raw_far_column_of_a_three_byte_lead_click", "\x1b[M \xe3\x90\x1b[M#\xe3\x90ls", 13},
    {"raw_far_column_press_then_an_arrow", "\x1b[M \xc3\x90\x1b[Als", 6},
    {"raw_far_column_release_then_an_arrow", "\x1b[M#\xc3\x90\x1b[Als", 6},
    {"raw_escape_for_a_column", "\x1b[M \x1b!ls", 6},
    {"raw_escape_for_a_row_after_a_far_column", "\x1b[M \xc3\x1bls", 6},
    {"utf8_button_and_column_then_an_escape", "\x1b[M\xc2\x80\xc3\x90\x1b[Als", 7},
    // '$' is a final byte only after digits alone (rxvt's); elsewhere an intermediate byte.
    {"rxvt_shift_f11", "\x1b[23$ls", 5},
    {"decrpm_reply_of_a_private_mode", "\x1b[?2004;2$yls", 11},
    {"decrpm_reply_of_an_ansi_mode", "\x1b[4;2$yls", 7},
    {"dollar_with_no_digits_is_an_intermediate", "\x1b[$yls", 4},
    {"dollar_after_a_private_marker_is_an_intermediate", "\x1b[?2$yls", 6},
    {"dollar_after_subparameters_is_an_intermediate", "\x1b[1:2$yls", 7},
    {"space_intermediate", "\x1b[2 qls", 5},
    // Sequences out of the parser's order still end at their final byte.
    {"private_marker_after_a_parameter", "\x1b[1;2?5~ls", 8},
    {"parameter_after_an_intermediate", "\x1b[$1~ls", 5},
    {"subparameters", "\x1b[97;5:1uls", 9},
    // Control strings, the late replies to another program's queries.
    {"osc_reply_ended_by_bel", "\x1b]11;rgb:0000/0000/0000\x07ls", 24},
    {"osc_reply_ended_by_st", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\ls", 25},
    {"osc_reply_holding_utf8", "\x1b]l\xc3\xbc\x1b\\ls", 7},
    {"dcs_reply", "\x1bP1$r0m\x1b\\ls", 9},
    {"dcs_is_not_ended_by_bel",
     "\x1bPa\x07"
     "b\x1b\\ls",
     7},
    {"apc_reply", "\x1b_Gi=1;OK\x1b\\ls", 11},
    {"pm_string", "\x1b^x\x1b\\ls", 5},
    {"sos_string", "\x1bXx\x1b\\ls", 5},
    {"empty_osc", "\x1b]\x1b\\ls", 4},
    // CAN or SUB cancels a string at once, and is its last byte.
    {"osc_cancelled_by_can", "\x1b]0;x\x18ls", 6},
    {"dcs_cancelled_by_can", "\x1bP1$r\x18ls", 6},
    {"apc_cancelled_by_sub", "\x1b_G\x1als", 4},
    {"can_right_after_the_introducer", "\x1b]\x18ls", 3},
    // Alt with a control string: ESC and the whole string.
    {"alt_osc_reply", "\x1b\x1b]11;rgb:0/0/0\x07ls", 16},
    {"alt_dcs_reply", "\x1b\x1bP>|x\x1b\\ls", 8},
    {"alt_apc_reply", "\x1b\x1b_Gi=1;OK\x1b\\ls", 12},
    {"alt_pm_string", "\x1b\x1b^x\x1b\\ls", 6},
    {"alt_sos_string", "\x1b\x1bXx\x1b\\ls", 6},
    // A string cut by the start of a key ends before it; an introducer with a key at once
    // after it is Alt with the introducer.
    {"osc_cut_by_an_escape_sequence", "\x1b]11;rgb\x1b[A", 8},
    {"alt_closing_bracket_then_up", "\x1b]\x1b[A", 2},
    {"alt_capital_p_then_up", "\x1bP\x1b[A", 2},
    {"endless_osc_stops_at_the_longest_control_string", "\x1b]" + std::string(5000, 'x'),
     key_extent::longest_control_string},
    // The text of a string or a paste is cut at its cap only where a character ends: its
    // last character is finished, and a byte that does not finish it is the next key's.
    {"control_string_cap_finishes_its_last_character",
     "\x1b]" + std::string(key_extent::longest_control_string - 3, 'x') + "\xe2\x82\xacz",
     key_extent::longest_control_string + 2},
    {"control_string_cap_ends_before_a_byte_that_finishes_nothing",
     "\x1b]" + std::string(key_extent::longest_control_string - 3, 'x') + "\xe2z",
     key_extent::longest_control_string},
    // A terminal that does not say it sends UTF-8 (IUTF8 off) may send it still: the same
    // bytes make the same keys. A Latin-1 letter is a lead byte that the next byte cuts.
    {"undeclared_e_acute_then_ls", "\xe9ls", 1, key_encoding::undeclared},
    {"undeclared_u_umlaut_in_utf8", "\xc3\xbcls", 2, key_encoding::undeclared},
    {"undeclared_thumbs_up_with_skin_tone", thumbs_up_with_skin_tones(1) + "ls", 8,
     key_encoding::undeclared},
    {"undeclared_flag", "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7ls", 8, key_encoding::undeclared},
    {"undeclared_alt_o_umlaut", "\x1b\xc3\xb6ls", 3, key_encoding::undeclared},
    {"undeclared_alt_e_acute_then_ls", "\x1b\xe9ls", 2, key_encoding::undeclared},
    {"undeclared_c1_is_a_key_of_its_own", "\xc1\xbf", 1, key_encoding::undeclared},
    {"undeclared_f5_is_a_key_of_its_own", "\xf5\x80\x80\x80", 1, key_encoding::undeclared},
    {"undeclared_ff_is_a_key_of_its_own", "\xff\xbf", 1, key_encoding::undeclared},
    {"undeclared_up_arrow", "\x1b[Als", 3, key_encoding::undeclared},
    {"undeclared_alt_up_arrow", "\x1b\x1b[Als", 4, key_encoding::undeclared},
    {"undeclared_control_f1_single_shift", "\x1bO1;5Pls", 6, key_encoding::undeclared},
    {"undeclared_paste_of_latin1", "\x1b[200~\xe9t\xe9\x1b[201~ls", 15, key_encoding::undeclared},
    {"undeclared_lone_escape", "\x1b", 1, key_encoding::undeclared},
};

class key_extent_of : public testing::TestWithParam<key_case> {};

TEST_P(key_extent_of, takes_the_whole_key_and_nothing_after_it) {
    EXPECT_EQ(length_of_first_key(GetParam().stream, GetParam().encoding), GetParam().key_length);
}

INSTANTIATE_TEST_SUITE_P(keys, key_extent_of, testing::ValuesIn(key_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// How a key goes on after its first bytes, which tells the reader how long to wait for the
// next: a moment where the key is whole but may go on, long where it is not whole yet, and
// longest in a paste or a control string, whose end marker is coming.
struct goes_on_case {
    const char* name;
    std::string start;
    key_goes_on expected;
    key_encoding encoding = key_encoding::utf8;
};

void PrintTo(const goes_on_case& row, std::ostream* out) {
    *out << row.name;
}

const goes_on_case goes_on_cases[] = {
    {"plain_letter", "q", key_goes_on::ended},
    {"up_arrow", "\x1b[A", key_goes_on::ended},
    {"escape", "\x1b", key_goes_on::may},
    {"escape_twice", "\x1b\x1b", key_goes_on::may},
    {"alt_letter", "\x1bx", key_goes_on::ended},
    {"escape_bracket", "\x1b[", key_goes_on::must},
    {"escape_o", "\x1bO", key_goes_on::must},
    {"inside_a_control_sequence", "\x1b[15", key_goes_on::must},
    {"inside_a_single_shift", "\x1bO1;", key_goes_on::must},
    {"linux_console_f1_begun", "\x1b[[", key_goes_on::must},
    {"mouse_report_begun", "\x1b[M", key_goes_on::must},
    {"mouse_report_two_bytes_short", "\x1b[M ", key_goes_on::must},
    {"mouse_press_whole", "\x1b[M !!", key_goes_on::held},
    {"mouse_release_whole", "\x1b[M#!!", key_goes_on::ended},
    {"mouse_wheel_whole", "\x1b[M`!!", key_goes_on::ended},
    {"sgr_press", "\x1b[<0;12;5M", key_goes_on::held},
    {"sgr_release", "\x1b[<0;12;5m", key_goes_on::ended},
    {"sgr_motion", "\x1b[<32;12;5M", key_goes_on::ended},
    {"sgr_wheel_down", "\x1b[<65;12;5M", key_goes_on::ended},
    {"sgr_extra_button_press", "\x1b[<129;12;5M", key_goes_on::held},
    {"urxvt_press", "\x1b[32;12;5M", key_goes_on::held},
    {"escape_after_a_press", "\x1b[<0;12;5M\x1b", key_goes_on::may},
    {"inside_a_report_after_a_press", "\x1b[<0;12;5M\x1b[<0;1", key_goes_on::must},
    {"click_whole", "\x1b[M !!\x1b[M#!!", key_goes_on::ended},
    {"sgr_click_whole", "\x1b[<0;12;5M\x1b[<0;12;5m", key_goes_on::ended},
    {"sgr_press_after_another_button_s_release", "\x1b[<0;12;5M\x1b[<2;12;5m", key_goes_on::held},
    {"after_a_report_inside_a_click", "\x1b[M !!\x1b[M@!!", key_goes_on::held},
    // After a press, a paste's start marker is no report: it ends the click, and begins
    // the next key.
    {"paste_start_after_a_press", "\x1b[<0;12;5M\x1b[200~", key_goes_on::ended},
    // After a press, ESC and any byte but '[' begin no report: the click has ended there.
    {"osc_introducer_after_a_press", "\x1b[<0;12;5M\x1b]", key_goes_on::ended},
    {"escape_twice_after_a_press", "\x1b[<0;12;5M\x1b\x1b", key_goes_on::ended},
    {"escape_o_after_a_press", "\x1b[<0;12;5M\x1bO", key_goes_on::ended},
    {"utf8_mouse_value_begun", "\x1b[M#\xc2", key_goes_on::must},
    {"rxvt_dollar_after_digits", "\x1b[23$", key_goes_on::ended},
    {"dollar_after_a_parameter_list", "\x1b[4;2$", key_goes_on::must},
    {"inside_a_character", "\xe2\x82", key_goes_on::must},
    {"inside_a_character_undeclared", "\xe2\x82", key_goes_on::may, key_encoding::undeclared},
    {"alt_inside_a_character", "\x1b\xc3", key_goes_on::must},
    {"alt_inside_a_character_undeclared", "\x1b\xc3", key_goes_on::may, key_encoding::undeclared},
    {"whole_character", "\xc3\xbc", key_goes_on::ended},
    {"emoji", thumbs_up, key_goes_on::may},
    {"emoji_undeclared", thumbs_up, key_goes_on::may, key_encoding::undeclared},
    // An emoji shows that the terminal sends UTF-8: the character after it is under way.
    {"inside_a_character_after_an_emoji_undeclared", std::string(thumbs_up) + "\xf0\x9f",
     key_goes_on::must, key_encoding::undeclared},
    {"after_a_joiner", std::string(thumbs_up) + zero_width_joiner, key_goes_on::must},
    {"regional_indicator", "\xf0\x9f\x87\xab", key_goes_on::may},
    {"paste_begun", "\x1b[200~", key_goes_on::string},
    {"inside_a_paste", "\x1b[200~echo", key_goes_on::string},
    {"inside_a_paste_end_marker", "\x1b[200~echo\x1b[20", key_goes_on::string},
    {"control_string_introducer", "\x1b]", key_goes_on::may},
    {"dcs_introducer", "\x1bP", key_goes_on::may},
    {"inside_a_control_string", "\x1b]11;rgb", key_goes_on::string},
    {"escape_inside_a_control_string", "\x1b]11\x1b", key_goes_on::string},
    {"alt_osc_introducer", "\x1b\x1b]", key_goes_on::may},
    {"inside_an_alt_osc", "\x1b\x1b]11", key_goes_on::string},
    {"osc_cancelled_by_can", "\x1b]0;x\x18", key_goes_on::ended},
};

class key_extent_after : public testing::TestWithParam<goes_on_case> {};

TEST_P(key_extent_after, goes_on_as_the_key_may_or_must) {
    const std::string& start = GetParam().start;
    key_extent key(static_cast<unsigned char>(start[0]), GetParam().encoding);
    for (std::size_t at = 1; at < start.size(); ++at) {
        ASSERT_TRUE(key.wants_more()) << "ended after " << at << " bytes";
        key.add(static_cast<unsigned char>(start[at]));
    }
    EXPECT_EQ(key.goes_on(), GetParam().expected);
    EXPECT_EQ(key.wants_more(), GetParam().expected != key_goes_on::ended);
}

INSTANTIATE_TEST_SUITE_P(keys, key_extent_after, testing::ValuesIn(goes_on_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// How many next bytes a key can be given at once: in a paste all that its end marker needs
// at the fewest, while k of its bytes have been seen 6 - k; one byte everywhere else, where
// any byte may end the key; none once it has ended.
struct wanted_case {
    const char* name;
    std::string start;
    std::size_t wanted;
};

void PrintTo(const wanted_case& row, std::ostream* out) {
    *out << row.name;
}

const wanted_case wanted_cases[] = {
    {"plain_letter", "q", 0},
    {"up_arrow", "\x1b[A", 0},
    {"escape", "\x1b", 1},
    {"escape_twice", "\x1b\x1b", 1},
    {"escape_bracket", "\x1b[", 1},
    {"paste_start_marker_but_its_tilde", "\x1b[200", 1},
    {"inside_a_character", "\xe2\x82", 1},
    {"emoji", thumbs_up, 1},
    {"mouse_report_begun", "\x1b[M", 1},
    {"paste_begun", "\x1b[200~", 6},
    {"inside_a_paste", "\x1b[200~echo one\r", 6},
    {"paste_after_escape", "\x1b[200~echo\x1b", 5},
    {"paste_after_escape_bracket", "\x1b[200~echo\x1b[", 4},
    {"paste_after_escape_bracket_2", "\x1b[200~echo\x1b[2", 3},
    {"paste_after_escape_bracket_20", "\x1b[200~echo\x1b[20", 2},
    {"paste_after_escape_bracket_201", "\x1b[200~echo\x1b[201", 1},
    {"paste_after_a_broken_end_marker", "\x1b[200~echo\x1b[202", 6},
    {"paste_after_escapes", "\x1b[200~\x1b\x1b\x1b", 5},
    {"paste_after_an_end_marker_begun_again", "\x1b[200~\x1b[20\x1b[", 4},
    {"paste_ended", "\x1b[200~echo\x1b[201~", 0},
    {"control_string_introducer", "\x1b]", 1},
    {"inside_a_control_string", "\x1b]11;rgb", 1},
    {"escape_inside_a_control_string", "\x1b]11\x1b", 1},
    {"inside_a_dcs", "\x1bP1$r", 1},
};

class key_extent_wants : public testing::TestWithParam<wanted_case> {};

TEST_P(key_extent_wants, as_many_bytes_as_are_surely_its_own) {
    const std::string& start = GetParam().start;
    key_extent key(static_cast<unsigned char>(start[0]), key_encoding::utf8);
    for (std::size_t at = 1; at < start.size(); ++at) {
        ASSERT_TRUE(key.wants_more()) << "ended after " << at << " bytes";
        key.add(static_cast<unsigned char>(start[at]));
    }
    EXPECT_EQ(key.bytes_wanted(), GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(keys, key_extent_wants, testing::ValuesIn(wanted_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// A paste of `taken` bytes in all: its start marker and the filler as its text.
key_extent paste_that_has_taken(std::size_t taken, unsigned char filler) {
    key_extent key('\x1b', key_encoding::utf8);
    for (const char byte : std::string_view("[200~")) {
        key.add(static_cast<unsigned char>(byte));
    }
    while (key.taken() < taken) {
        key.add(filler);
    }
    return key;
}

// The key's length once it is given the bytes, as a reader gives them: while it wants more.
std::size_t length_after(key_extent key, std::string_view rest) {
    for (std::size_t at = 0; at < rest.size() && key.wants_more(); ++at) {
        key.add(static_cast<unsigned char>(rest[at]));
    }
    return key.length();
}

// At its cap a paste ends, but only where a character ends: its last character is
// finished, and a byte that does not finish it is the next key's, even in a paste of lead
// bytes alone. Its end marker is its own up to the cap. Near the cap, the bytes wanted at
// once are no more than the cap leaves. (One paste of lead bytes taken to near its cap is
// the start of every row: a byte other than a continuation byte begins afresh.)
TEST(key_extent_of_a_paste_near_its_cap, ends_there_whole_and_wants_no_byte_past_it) {
    constexpr std::size_t cap = key_extent::longest_paste;
    const key_extent near_the_cap = paste_that_has_taken(cap - 8, 0xF0);
    const struct {
        const char* name;
        std::string rest;
        std::size_t length;
    } rows[] = {
        {"of_lead_bytes_alone", std::string(20, '\xf0'), cap},
        {"without_an_end_marker", std::string(20, 'p'), cap},
        {"with_its_last_character_finished", "ppppppp\xf0\x9f\x91\x8dz", cap + 3},
        {"before_a_byte_that_finishes_nothing", "ppppppp\xf0z", cap},
        {"with_its_end_marker_at_the_cap", "pp\x1b[201~ls", cap},
        {"cut_inside_its_end_marker", "ppp\x1b[201~ls", cap},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(length_after(near_the_cap, row.rest), row.length) << row.name;
    }

    key_extent key = near_the_cap;
    for (std::size_t left = 8; left > 0; --left) {
        EXPECT_EQ(key.bytes_wanted(), std::min<std::size_t>(left, 6)) << left << " bytes left";
        key.add('p');
    }
    EXPECT_EQ(key.bytes_wanted(), 0u);
    key = near_the_cap;
    for (int byte = 0; byte < 7; ++byte) {
        key.add('p');
    }
    key.add(0xF0);  // a character that owes three bytes as the cap is reached
    EXPECT_TRUE(key.wants_more());
    EXPECT_EQ(key.bytes_wanted(), 1u);
}

// Every fully-qualified emoji sequence of Unicode's emoji-test.txt, fed as one key with a
// letter after it, and again with the same sequence after it, is taken whole and not one
// byte further. Those that begin with an ASCII character (the keycaps) are left out: that
// character is a key at once, as a letter with a combining accent is.
TEST(key_extent_of_every_emoji_sequence, is_the_whole_sequence_and_not_one_byte_further) {
    std::ifstream test_file(utf8_path(EMOJI_TEST_FILE));
    if (!test_file) {
        GTEST_SKIP() << "no " << EMOJI_TEST_FILE << " (Debian's unicode-data)";
    }
    std::size_t sequences = 0;
    for (std::string line; std::getline(test_file, line);) {
        if (line.find("; fully-qualified") == std::string::npos) {
            continue;
        }
        std::istringstream code_points(line.substr(0, line.find(';')));
        std::string sequence;
        for (std::string hex; code_points >> hex;) {
            sequence += utf8_of(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
        }
        if (static_cast<unsigned char>(sequence[0]) < 0x80) {
            continue;
        }
        ++sequences;
        EXPECT_EQ(length_of_first_key(sequence + "z"), sequence.size()) << line;
        EXPECT_EQ(length_of_first_key(sequence + sequence), sequence.size()) << line;
    }
    EXPECT_GT(sequences, 3000u) << "emoji-test.txt read in part only";
}

// The lookup finds each range of the committed table at both of its ends, and nothing just
// outside it that the table does not hold: the first range and the last included.
TEST(joining_class_of_each_range_of_the_table, is_its_class_at_both_ends_and_not_beyond) {
    std::ifstream table(utf8_path(JOINING_CLASS_TABLE));
    const std::map<std::string, joining_class> classes{
        {"extend", joining_class::extend},
        {"zwj", joining_class::zwj},
        {"regional_indicator", joining_class::regional_indicator},
        {"pictographic", joining_class::pictographic}};
    struct range {
        unsigned long first;
        unsigned long last;
        joining_class kind;
    };
    std::vector<range> ranges;
    for (std::string line; std::getline(table, line);) {
        unsigned long first = 0;
        unsigned long last = 0;
        char kind[32] = {};
        if (std::sscanf(line.c_str(), " {0x%lx, 0x%lx, joining_class::%31[a-z_]}", &first, &last,
                        kind) == 3) {
            ASSERT_EQ(classes.count(kind), 1u) << line;
            ranges.push_back({first, last, classes.at(kind)});
        }
    }
    ASSERT_GT(ranges.size(), 100u) << "the table at " << JOINING_CLASS_TABLE << " read in part";
    const auto held = [&](unsigned long code_point) {
        for (const range& r : ranges) {
            if (r.first <= code_point && code_point <= r.last) {
                return r.kind;
            }
        }
        return joining_class::other;
    };
    for (const range& r : ranges) {
        for (const unsigned long code_point : {r.first - 1, r.first, r.last, r.last + 1}) {
            EXPECT_EQ(joining_class_of(static_cast<char32_t>(code_point)), held(code_point))
                << "U+" << std::hex << code_point;
        }
    }
}

}  // namespace
