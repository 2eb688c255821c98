#include "whole_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "key_waits.hpp"
#include "support/key_streams.hpp"

namespace {

// A terminal's bytes in pieces that arrive some milliseconds apart, read on a clock of its
// own: a byte comes if it arrives within the wait that the key's grammar asks for.
class paced_terminal {
public:
    struct piece {
        int after_ms;  // since the piece before it
        std::string bytes;
    };
    explicit paced_terminal(const std::vector<piece>& pieces) {
        int at_ms = 0;
        for (const piece& p : pieces) {
            at_ms += p.after_ms;
            for (const char byte : p.bytes) {
                bytes_.push_back({at_ms, static_cast<unsigned char>(byte)});
            }
        }
    }

    // Waits as the consoles' readers do (key_waits.hpp) for the next byte, and gives it
    // with those after it that have come by then, up to `wanted`, as a terminal's read
    // does; 0 if none came within the wait.
    std::size_t next_bytes(key_goes_on how, unsigned char* into, std::size_t wanted) {
        if (how == key_goes_on::ended) {
            ADD_FAILURE() << "a byte was asked for a key that has ended";
        }
        if (wanted == 0 || wanted > key_extent::most_bytes_wanted) {
            ADD_FAILURE() << wanted << " bytes asked for at once";
            return 0;
        }
        requests_.push_back(wanted);
        const int waited_until = now_ms_ + wait_ms(how);
        if (next_ >= bytes_.size() || bytes_[next_].at_ms > waited_until) {
            now_ms_ = waited_until;
            return 0;
        }
        now_ms_ = std::max(now_ms_, bytes_[next_].at_ms);
        std::size_t got = 0;
        while (got < wanted && next_ < bytes_.size() && bytes_[next_].at_ms <= now_ms_) {
            into[got++] = bytes_[next_++].value;
        }
        return got;
    }
    // The first byte, read as the console reads a key.
    unsigned char first_byte() {
        unsigned char first = 0;
        EXPECT_EQ(next_bytes(key_goes_on::must, &first, 1), 1u);
        requests_.clear();
        return first;
    }
    // How many bytes each request after the first byte asked for.
    const std::vector<std::size_t>& requests() const { return requests_; }

    std::string unread() const {
        std::string rest;
        for (std::size_t at = next_; at < bytes_.size(); ++at) {
            rest += static_cast<char>(bytes_[at].value);
        }
        return rest;
    }

private:
    struct timed_byte {
        int at_ms;
        unsigned char value;
    };
    std::vector<timed_byte> bytes_;
    std::size_t next_ = 0;
    int now_ms_ = 0;
    std::vector<std::size_t> requests_;
};

// Takes keys whole from the terminal, the closing key's first byte read already.
std::size_t take_whole_keys_from(paced_terminal& terminal, unsigned char first,
                                 key_encoding encoding = key_encoding::utf8) {
    return take_whole_keys(first, encoding,
                           [&](key_goes_on how, unsigned char* into, std::size_t wanted) {
                               return terminal.next_bytes(how, into, wanted);
                           });
}

// Takes the closing key, the first byte of the first piece, from the terminal as the
// program's console does; returns what is left for the next reader.
std::string left_after_the_closing_key(const std::vector<paced_terminal::piece>& pieces,
                                       key_encoding encoding = key_encoding::utf8) {
    paced_terminal terminal(pieces);
    take_whole_keys_from(terminal, terminal.first_byte(), encoding);
    return terminal.unread();
}

const std::string family =
    "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7";
const std::string flag = "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7";
const std::string paste = "\x1b[200~echo two\r\x1b[201~";

// A button's press and so many motion reports with it held, as a drag sends them.
std::string drag_of(int motions) {
    std::string drag = "\x1b[M !!";
    for (int motion = 0; motion < motions; ++motion) {
        drag += "\x1b[M@!!";
    }
    return drag;
}

struct left_case {
    const char* name;
    std::vector<paced_terminal::piece> pieces;
    std::string left;
    key_encoding encoding = key_encoding::utf8;
};

void PrintTo(const left_case& row, std::ostream* out) {
    *out << row.name;
}

const left_case left_cases[] = {
    // Keys read past the closing key are taken whole: what is left begins at a key.
    {"escape_twice_then_up", {{0, "\x1b\x1b\x1b[Als"}}, "ls"},
    {"escape_twice_then_up_in_application_mode", {{0, "\x1b\x1b\x1bOAls"}}, "ls"},
    {"escape_twice_then_u_umlaut", {{0, "\x1b\x1b\xc3\xbcls"}}, "ls"},
    {"escape_twice_then_a_paste", {{0, "\x1b\x1b" + paste + "ls"}}, "ls"},
    {"thumbs_up_then_up", {{0, std::string(thumbs_up) + "\x1b[Als"}}, "ls"},
    {"thumbs_up_then_f5", {{0, std::string(thumbs_up) + "\x1b[15~ls"}}, "ls"},
    {"thumbs_up_then_a_paste", {{0, std::string(thumbs_up) + paste + "ls"}}, "ls"},
    {"lead_byte_then_up", {{0, "\xc3\x1b[Als"}}, "ls"},
    {"lead_byte_then_u_umlaut", {{0, "\xc3\xc3\xbcls"}}, "ls"},
    // Where the key read into ends only by reading past it too (an emoji), the byte read
    // past it goes with it, as a key of one byte or the start of a key taken whole.
    {"escape_twice_then_thumbs_up", {{0, std::string("\x1b\x1b") + thumbs_up + "ls"}}, "s"},
    {"flag_then_flag", {{0, flag + flag + "ls"}}, "s"},
    {"thumbs_up_then_a_family", {{0, thumbs_up + family + "ls"}}, "s"},
    {"thumbs_up_then_thumbs_up_then_up",
     {{0, std::string(thumbs_up) + thumbs_up + "\x1b[Als"}},
     "ls"},
    {"thumbs_up_then_a_cut_character", {{0, std::string(thumbs_up) + "\xf0\x9f\x8fzls"}}, "ls"},
    {"control_string_cut_by_up", {{0, "\x1b]11;rgb\x1b[Als"}}, "ls"},
    // A key that is whole, and not read past, leaves everything after it.
    {"up_then_ls", {{0, "\x1b[Als"}}, "ls"},
    {"mouse_release_then_ls", {{0, "\x1b[M#!!ls"}}, "ls"},
    {"click_then_ls", {{0, "\x1b[M !!\x1b[M#!!ls"}}, "ls"},
    {"alt_osc_reply_then_ls", {{0, "\x1b\x1b]11;rgb:0/0/0\x07ls"}}, "ls"},
    {"alt_dcs_reply_then_ls", {{0, "\x1b\x1bP>|x\x1b\\ls"}}, "ls"},
    {"osc_cancelled_by_can_then_ls", {{0, "\x1b]0;x\x18ls"}}, "ls"},
    {"decrpm_reply_then_ls", {{0, "\x1b[?2004;2$yls"}}, "ls"},
    {"osc_reply_then_ls", {{0, "\x1b]11;rgb:0/0/0\x07ls"}}, "ls"},
    // Bytes that come slowly: a key not whole yet waits long for its next byte.
    {"escape_bracket_then_the_final_100ms_later", {{0, "\x1b["}, {100, "Als"}}, "ls"},
    {"escape_o_then_the_final_100ms_later", {{0, "\x1bO"}, {100, "Pls"}}, "ls"},
    {"control_sequence_in_pieces_100ms_apart", {{0, "\x1b[1"}, {100, "5"}, {100, "~ls"}}, "ls"},
    {"character_in_pieces_100ms_apart", {{0, "\xe2"}, {100, "\x82"}, {100, "\xacls"}}, "ls"},
    {"emoji_after_a_joiner_100ms_later",
     {{0, "\xf0\x9f\x91\xa8\xe2\x80\x8d"}, {100, "\xf0\x9f\x91\xa9"}, {100, "ls"}},
     "ls"},
    {"mouse_report_in_pieces_100ms_apart", {{0, "\x1b[M"}, {100, "#!"}, {100, "!ls"}}, "ls"},
    // A click: the release comes some time after the press, and ends it; a key that is no
    // report ends it too, and is taken with it, since it was read to tell.
    {"x10_press_then_its_release_100ms_later",
     {{0, "\x1b[M !!"}, {100, "\x1b[M#!!"}, {300, "ls"}},
     "ls"},
    {"sgr_press_then_its_release_100ms_later",
     {{0, "\x1b[<0;12;5M"}, {100, "\x1b[<0;12;5m"}, {300, "ls"}},
     "ls"},
    {"urxvt_press_then_its_release_100ms_later",
     {{0, "\x1b[32;12;5M"}, {100, "\x1b[35;12;5M"}, {300, "ls"}},
     "ls"},
    {"utf8_mouse_press_then_its_release_100ms_later",
     {{0, "\x1b[M \xc2\x84%"}, {100, "\x1b[M#\xc2\x84%"}, {300, "ls"}},
     "ls"},
    {"press_released_after_900ms", {{0, "\x1b[<0;12;5M"}, {900, "\x1b[<0;12;5mls"}}, "ls"},
    {"press_whose_release_never_comes", {{0, "\x1b[M !!"}, {1100, "ls"}}, "ls"},
    {"press_then_typeahead_at_once", {{0, "\x1b[M !!ls"}}, "s"},
    {"press_then_an_arrow", {{0, "\x1b[<0;12;5M\x1b[Als"}}, "ls"},
    {"press_then_a_sequence_of_the_longest",
     {{0, "\x1b[<0;12;5M\x1b[" + std::string(100, '1') + "ls"}},
     std::string(100 - (key_extent::longest_sequence - 2), '1') + "ls"},
    // The same after a drag of many reports, longer than the bytes the reader keeps at once.
    {"drag_then_a_sequence_of_the_longest",
     {{0, drag_of(40) + "\x1b[" + std::string(100, '1') + "ls"}},
     std::string(100 - (key_extent::longest_sequence - 2), '1') + "ls"},
    // After a press, a sequence read to its cap to tell that it is no report: every byte of
    // it begins the next key, a paste here.
    {"press_then_a_paste_start_of_the_longest",
     {{0, "\x1b[<0;12;5M\x1b[" + std::string(key_extent::longest_sequence - 6, '0') +
              "200~echo hi\x1b[201~ls"}},
     "ls"},
    // A run of keys that each end only by reading past them is taken together.
    {"ten_escapes_then_ls", {{0, std::string(10, '\x1b') + "ls"}}, "s"},
    {"escape_held_down",
     {{0, "\x1b"}, {20, "\x1b"}, {20, "\x1b"}, {20, "\x1b"}, {20, "\x1bls"}},
     "s"},
    {"escape_held_down_then_ls_later",
     {{0, "\x1b"}, {20, "\x1b"}, {20, "\x1b"}, {20, "\x1b"}, {200, "ls"}},
     "ls"},
    {"paste_in_pieces_100ms_apart",
     {{0, "\x1b[200~echo one\r"}, {100, "echo two\r"}, {100, "\x1b[201~ls"}},
     "ls"},
    {"paste_start_marker_split", {{0, "\x1b[20"}, {100, "0~hello\x1b[201~ls"}}, "ls"},
    {"paste_end_marker_split", {{0, "\x1b[200~hello\x1b[20"}, {100, "1~ls"}}, "ls"},
    {"paste_with_pieces_900ms_apart", {{0, "\x1b[200~one\r"}, {900, "two\x1b[201~ls"}}, "ls"},
    {"osc_reply_in_pieces_300ms_apart", {{0, "\x1b]11;"}, {300, "rgb:0/0/0\x07ls"}}, "ls"},
    // Where it is whole already, it waits only a moment: the next key typed by hand stays.
    {"escape_then_a_key_100ms_later", {{0, "\x1b"}, {100, "ls"}}, "ls"},
    {"escape_twice_then_a_key_100ms_later", {{0, "\x1b\x1b"}, {100, "\x1b[Als"}}, "\x1b[Als"},
    {"thumbs_up_then_a_skin_tone_100ms_later", {{0, thumbs_up}, {100, skin_tone}}, skin_tone},
    {"osc_introducer_then_a_key_100ms_later", {{0, "\x1b]"}, {100, "ls"}}, "ls"},
    {"escape_then_a_letter_at_once_is_alt_with_it", {{0, "\x1b"}, {10, "ls"}}, "s"},
    // A paste that goes silent, or one that never ends, ends after a second.
    {"paste_that_goes_silent", {{0, "\x1b[200~echo one"}, {1500, "ls"}}, "ls"},
    // A terminal that does not say it sends UTF-8: a character under way waits a moment.
    {"undeclared_character_split_100ms",
     {{0, "\xc3"}, {100, "\xbcls"}},
     "\xbcls",
     key_encoding::undeclared},
    {"undeclared_character_at_once", {{0, "\xc3\xbcls"}}, "ls", key_encoding::undeclared},
    {"undeclared_latin1_letter_then_ls_200ms_later",
     {{0, "\xe9"}, {200, "ls"}},
     "ls",
     key_encoding::undeclared},
    {"undeclared_latin1_letter_then_ls_at_once", {{0, "\xe9ls"}}, "s", key_encoding::undeclared},
    {"undeclared_thumbs_up_with_skin_tone",
     {{0, std::string(thumbs_up) + skin_tone + "ls"}},
     "s",
     key_encoding::undeclared},
    {"undeclared_emoji_then_a_character_100ms_apart",
     {{0, std::string(thumbs_up) + "\xf0\x9f"}, {100, "\x8f\xbdls"}},
     "s",
     key_encoding::undeclared},
};

class closing_key_taken_whole : public testing::TestWithParam<left_case> {};

TEST_P(closing_key_taken_whole, leaves_what_begins_at_a_key) {
    EXPECT_EQ(
        testing::PrintToString(left_after_the_closing_key(GetParam().pieces, GetParam().encoding)),
        testing::PrintToString(GetParam().left));
}

INSTANTIATE_TEST_SUITE_P(keys, closing_key_taken_whole, testing::ValuesIn(left_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// A flood of ESCs is taken as keys of two, each read past by one byte: every byte is read
// once, and alone, and the taking ends with them. Past any real run of keys, it ends where a
// key does.
TEST(closing_key_taken_whole, from_a_flood_of_escapes_reads_each_byte_once) {
    const std::string flood(100000, '\x1b');
    paced_terminal terminal({{0, flood + "ls"}});
    const std::size_t read = take_whole_keys_from(terminal, terminal.first_byte());
    EXPECT_EQ(terminal.unread(), "s");
    EXPECT_EQ(read, flood.size() + 1);
    EXPECT_EQ(terminal.requests(), std::vector<std::size_t>(flood.size(), 1));
}

// A control string that never ends is cut at its cap to the byte: a byte more read would
// begin a key taken whole, and eat the key typed ahead.
TEST(closing_key_taken_whole, of_an_endless_control_string_reads_no_byte_past_its_cap) {
    const std::string stream = "\x1b]" + std::string(5000, 'x') + "ls";
    paced_terminal terminal({{0, stream}});
    const std::size_t read = take_whole_keys_from(terminal, terminal.first_byte());
    EXPECT_EQ(read, key_extent::longest_control_string);
    EXPECT_EQ(terminal.unread(), stream.substr(key_extent::longest_control_string));
}

// A flood of presses is one click, up to its cap, where a report ends: the rest is left.
TEST(closing_key_taken_whole, of_a_flood_of_presses_stops_at_the_longest_click) {
    std::string flood;
    for (int at = 0; at < 2000; ++at) {
        flood += "\x1b[M !!";
    }
    paced_terminal terminal({{0, flood}});
    const std::size_t read = take_whole_keys_from(terminal, terminal.first_byte());
    EXPECT_EQ(read, (key_extent::longest_click + 5) / 6 * 6);
    EXPECT_EQ(terminal.unread(), flood.substr(read));
}

TEST(closing_key_taken_whole, stops_beginning_keys_past_the_longest_run) {
    const std::string flood(longest_run_of_keys + 100, '\x1b');
    paced_terminal terminal({{0, flood}});
    const std::size_t read = take_whole_keys_from(terminal, terminal.first_byte());
    EXPECT_GE(read, longest_run_of_keys);
    EXPECT_LE(read, longest_run_of_keys + 2);
    EXPECT_EQ(terminal.unread().size(), flood.size() - read);
}

// A paste is read in pieces: while k bytes of its end marker have been seen, the next 6 - k
// bytes are all its own, and are asked for at once; the bytes of the keys around it are
// asked for one at a time. A piece is what has come of them, and nothing after the paste
// is asked for.
struct pieces_case {
    const char* name;
    std::vector<paced_terminal::piece> pieces;
    std::vector<std::size_t> requests;  // how many bytes each read after the first asked for
    std::string left = "ls";
};

void PrintTo(const pieces_case& row, std::ostream* out) {
    *out << row.name;
}

const pieces_case pieces_cases[] = {
    {"paste_of_two_pieces_of_text",
     {{0, "\x1b[200~abcdefghijkl\x1b[201~ls"}},
     {1, 1, 1, 1, 1, 6, 6, 6}},
    {"paste_of_text_that_ends_inside_a_piece",
     {{0, "\x1b[200~abcdefgh\x1b[201~ls"}},
     {1, 1, 1, 1, 1, 6, 6, 2}},
    {"paste_with_a_broken_end_marker",
     {{0, "\x1b[200~abcd\x1b[2x\x1b[201~ls"}},
     {1, 1, 1, 1, 1, 6, 4, 4}},
    {"paste_with_escapes_in_its_text",
     {{0, "\x1b[200~\x1b\x1b\x1b\x1b\x1b\x1b\x1b[201~ls"}},
     {1, 1, 1, 1, 1, 6, 5, 1}},
    {"empty_paste", {{0, "\x1b[200~\x1b[201~ls"}}, {1, 1, 1, 1, 1, 6}},
    // What has not come yet is not waited for inside a request: each read takes what is
    // there, and the next asks for what the marker still allows.
    {"paste_in_pieces_100ms_apart",
     {{0, "\x1b[200~abc"}, {100, "de\x1b["}, {100, "201~ls"}},
     {1, 1, 1, 1, 1, 6, 6, 4}},
    // Keys read past a paste, and a paste read into: the bytes after it are asked for alone.
    {"paste_then_escape_twice",
     {{0, "\x1b[200~abcdef\x1b[201~\x1b\x1bls"}},
     {1, 1, 1, 1, 1, 6, 6},
     "\x1b\x1bls"},
    {"escape_twice_then_a_paste",
     {{0, "\x1b\x1b\x1b[200~abcdef\x1b[201~ls"}},
     {1, 1, 1, 1, 1, 1, 1, 6, 6}},
    // A control string may end at any byte: BEL, or ESC and the next key.
    {"osc_reply", {{0, "\x1b]0;x\x07ls"}}, {1, 1, 1, 1, 1}},
};

class closing_key_read_in_pieces : public testing::TestWithParam<pieces_case> {};

TEST_P(closing_key_read_in_pieces, asks_for_no_byte_past_the_key) {
    paced_terminal terminal(GetParam().pieces);
    take_whole_keys_from(terminal, terminal.first_byte());
    EXPECT_EQ(testing::PrintToString(terminal.unread()), testing::PrintToString(GetParam().left));
    EXPECT_EQ(terminal.requests(), GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(keys, closing_key_read_in_pieces, testing::ValuesIn(pieces_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// A terminal that sends a paste's start marker, `size` bytes in all of it and its text, and
// then the tail, at once, made as it is read: a paste past any real one needs no copy.
class long_paste_terminal {
public:
    long_paste_terminal(std::size_t size, std::string tail) : size_(size), tail_(std::move(tail)) {}

    std::size_t next_bytes(unsigned char* into, std::size_t wanted) {
        static constexpr std::string_view start = "\x1b[200~";
        static constexpr std::string_view text = "pasted text\r";
        std::size_t got = 0;
        for (; got < wanted && next_ < size_ + tail_.size(); ++got, ++next_) {
            if (next_ < start.size()) {
                into[got] = static_cast<unsigned char>(start[next_]);
            } else if (next_ < size_) {
                into[got] = static_cast<unsigned char>(text[in_text_]);
                in_text_ = in_text_ + 1 < text.size() ? in_text_ + 1 : 0;
            } else {
                into[got] = static_cast<unsigned char>(tail_[next_ - size_]);
            }
        }
        return got;
    }
    std::string unread() const {
        return next_ >= size_ ? tail_.substr(next_ - size_) : "more of the paste";
    }

private:
    std::size_t size_;
    std::string tail_;
    std::size_t next_ = 1;  // the first byte, ESC, is the console's
    std::size_t in_text_ = 0;
};

// A paste without its end marker ends at its cap, to the byte: the keys typed at once after
// it stay.
TEST(closing_key_taken_whole, of_a_paste_at_its_cap_leaves_the_keys_after_it) {
    long_paste_terminal terminal(key_extent::longest_paste, "xy");
    const std::size_t read = take_whole_keys(
        '\x1b', key_encoding::utf8, [&](key_goes_on, unsigned char* into, std::size_t wanted) {
            return terminal.next_bytes(into, wanted);
        });
    EXPECT_EQ(terminal.unread(), "xy");
    EXPECT_EQ(read, key_extent::longest_paste);
}

}  // namespace
