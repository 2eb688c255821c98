// Where the key grammar ends an escape sequence or a control string, against a terminal's
// parser of its own: libvterm's, an implementation of the DEC/ECMA-48 state machine that a
// terminal runs on what a program writes to it. Random strings over the bytes that escape
// sequences are made of begin with ESC; the key that the grammar takes at their start must
// end where the parser ends the first sequence: dispatched (its final byte, BEL or ST), cut
// by CAN or SUB (which is then the sequence's last byte), or given up where an ESC begins
// another (before that ESC).
//
// Keys are not a program's output, and some of the grammar's rules are the input side's own.
// Each is one case of where_the_rules_differ below, with its reason, and docs/testing.md
// lists them: for those strings the key is checked against the rule, or against the parser's
// end as the least it may take, or not at all where the parser cannot judge the rule. Where
// libvterm 0.1.4 departs from DEC's diagram, the same: it knows no APC, PM or SOS, and takes
// BEL as ST in a DCS (it is asked about such strings as DCS, with another control for BEL,
// which the diagram ends alike), and it drops a control sequence at a byte that the
// diagram's csi_ignore state carries on to the final byte (the key may take more). The rest
// must agree exactly; a string that does not is named in the failure, with its seed.
//
// The strings come from a fixed seed; TOVRIN_KEY_DIFFERENTIAL_SEED and
// TOVRIN_KEY_DIFFERENTIAL_CASES draw others, or more:
//   TOVRIN_KEY_DIFFERENTIAL_CASES=5000000 build/bin/velmora_unit_tests
//       --gtest_filter='against_libvterm.*'
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "key_extent.hpp"

namespace {

constexpr char escape_byte = '\x1b';
constexpr char bell_byte = '\x07';
constexpr char cancel_byte = '\x18';

// What the parser did while it was fed some bytes: whether it was back in the ground state
// afterwards, found by one printable byte more, which only the ground state prints.
class vterm_probe {
public:
    // Feeds the bytes one call at a time, so that each callback comes from the byte just fed.
    explicit vterm_probe(std::string_view bytes) {
        vterm_set_utf8(terminal_.get(), 1);
        vterm_parser_set_callbacks(terminal_.get(), &callbacks, this);
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            dispatched_ = false;
            vterm_input_write(terminal_.get(), bytes.data() + at, 1);
        }
    }

    // Whether the last byte fed ended a sequence by dispatching it (a final byte, BEL, ST).
    bool dispatched_at_last_byte() const { return dispatched_; }

    // Whether the parser is in the ground state: a printable byte would be text.
    bool in_ground() {
        printed_ = false;
        vterm_input_write(terminal_.get(), "Z", 1);
        return printed_;
    }

    // Whether the parser is inside a control string: BEL would end it.
    bool in_string() {
        dispatched_ = false;
        string_ended_ = false;
        vterm_input_write(terminal_.get(), &bell_byte, 1);
        return string_ended_;
    }

private:
    static vterm_probe& of(void* user) { return *static_cast<vterm_probe*>(user); }
    static int on_text(const char* /*bytes*/, std::size_t /*length*/, void* user) {
        of(user).printed_ = true;
        return 1;
    }
    static int on_control(unsigned char /*control*/, void* /*user*/) { return 1; }
    static int on_escape(const char* /*bytes*/, std::size_t /*length*/, void* user) {
        of(user).dispatched_ = true;
        return 1;
    }
    static int on_csi(const char* /*leader*/, const long /*arguments*/[], int /*count*/,
                      const char* /*intermediates*/, char /*command*/, void* user) {
        of(user).dispatched_ = true;
        return 1;
    }
    static int on_string(const char* /*command*/, std::size_t /*length*/, void* user) {
        of(user).dispatched_ = true;
        of(user).string_ended_ = true;
        return 1;
    }
    static constexpr VTermParserCallbacks callbacks{on_text,   on_control, on_escape, on_csi,
                                                    on_string, on_string,  nullptr};

    std::unique_ptr<VTerm, void (*)(VTerm*)> terminal_{vterm_new(25, 80), vterm_free};
    bool dispatched_ = false;
    bool printed_ = false;
    bool string_ended_ = false;
};

// Where the parser ends the first sequence of the bytes, and how; nothing if it has not
// ended it by their end.
struct parser_end {
    std::size_t at = 0;
    bool dispatched = false;  // by a final byte, BEL or ST, not cut by CAN nor given up
};

std::optional<parser_end> where_the_parser_ends(std::string_view bytes) {
    for (std::size_t taken = 1; taken <= bytes.size(); ++taken) {
        vterm_probe fed(bytes.substr(0, taken));
        if (fed.dispatched_at_last_byte()) {
            return parser_end{taken, true};
        }
        if (fed.in_ground()) {
            return parser_end{taken, false};
        }
        if (taken < bytes.size() && bytes[taken] == escape_byte) {
            // ESC gives up what came before it, but for ST (ESC \) inside a control string.
            if (!vterm_probe(bytes.substr(0, taken)).in_string()) {
                return parser_end{taken, false};
            }
            if (taken + 1 == bytes.size()) {
                return std::nullopt;  // ST, or the start of another sequence
            }
            if (bytes[taken + 1] != '\\') {
                return parser_end{taken, false};
            }
        }
    }
    return std::nullopt;
}

// Where the grammar ends the key at the bytes' start, fed as a reader feeds it; nothing if it
// still wants more at their end.
std::optional<std::size_t> where_the_key_ends(std::string_view bytes, key_encoding encoding) {
    key_extent key(static_cast<unsigned char>(bytes[0]), encoding);
    for (std::size_t taken = 1; key.wants_more() && taken < bytes.size(); ++taken) {
        key.add(static_cast<unsigned char>(bytes[taken]));
    }
    if (key.wants_more()) {
        return std::nullopt;
    }
    return key.length();
}

bool is_digit(char byte) {
    return byte >= '0' && byte <= '9';
}

// A byte that has a place inside an escape sequence: a parameter, an intermediate or a final.
bool has_a_place_in_a_sequence(char byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

// Whether a whole control sequence is a mouse report of a button's press, in SGR's form
// (ESC [ < b ; x ; y M) or urxvt's (ESC [ b ; x ; y M, each value 32 more): no release (SGR's
// final byte m, or the others' button 3), no motion, no wheel. The extra buttons (8 to 11,
// codes 128 to 131) are pressed and released as the first three are.
bool is_a_button_press(std::string_view sequence) {
    if (sequence.size() < 3 || sequence.back() != 'M') {
        return false;
    }
    std::string_view values = sequence.substr(2, sequence.size() - 3);
    const bool sgr = !values.empty() && values[0] == '<';
    values.remove_prefix(sgr ? 1 : 0);
    long code = 0;
    std::size_t separators = 0;
    for (const char byte : values) {
        if (byte == ';') {
            ++separators;
        } else if (!is_digit(byte)) {
            return false;
        } else if (separators == 0) {
            code = std::min(code * 10 + (byte - '0'), 1L << 30);
        }
    }
    code -= sgr ? 0 : 32;
    constexpr long motion_or_wheel = 0x20 | 0x40;
    return separators == 2 && (code & motion_or_wheel) == 0 && (code & 0x03) != 0x03;
}

// The bytes as the parser is asked about them, where libvterm 0.1.4 departs from DEC's
// diagram: APC, PM and SOS, which it does not know, as DCS, which the diagram ends alike (ST,
// CAN or SUB; ESC gives it up); and in those strings BEL, which it takes as ST there, as
// another control (in the diagram BEL is the string's like any control but CAN, SUB, ESC).
std::string as_the_parser_knows_it(std::string_view bytes) {
    std::string asked(bytes);
    if (asked.size() < 2) {
        return asked;
    }
    if (asked[1] == '_' || asked[1] == '^' || asked[1] == 'X') {
        asked[1] = 'P';
    }
    if (asked[1] == 'P') {
        for (std::size_t at = 2; at < asked.size(); ++at) {
            asked[at] = asked[at] == bell_byte ? '\x01' : asked[at];
        }
    }
    return asked;
}

// What the key must be, as the comparison judges it.
struct expectation {
    enum class kind {
        same_end,          // the key ends where the parser ends the sequence, or neither has
        at_least,          // a rule takes more: the key ends no sooner than the parser's end
        rule_says_so,      // a rule gives the end, where the parser goes on
        left_to_the_rule,  // a rule of the input side that the parser cannot judge
    };
    kind how = kind::same_end;
    std::optional<std::size_t> end;  // the parser's end, or the rule's
    const char* rule = "";
};

expectation expectation_for(std::string_view bytes);

// The input side's rules and the parser's own departures from DEC's diagram, each where the
// key and the parser's sequence differ on purpose; nothing where they must agree.
std::optional<expectation> where_the_rules_differ(std::string_view bytes,
                                                  const std::optional<parser_end>& parsed) {
    using kind = expectation::kind;
    const std::optional<std::size_t> parsed_end =
        parsed ? std::optional<std::size_t>(parsed->at) : std::nullopt;
    if (bytes.size() < 2) {
        return std::nullopt;
    }
    const char introducer = bytes[1];
    if (introducer == escape_byte) {
        // Alt with a key that is an escape sequence or a control string of its own: ESC and
        // that key, judged as it would be alone. ESC ESC and anything else is Alt with ESC.
        if (bytes.size() > 2 &&
            std::string_view("[O]P_^X").find(bytes[2]) != std::string_view::npos) {
            expectation inner = expectation_for(bytes.substr(1));
            if (inner.end) {
                *inner.end += 1;
            }
            if (inner.how == kind::same_end) {
                inner.rule = "Alt with an escape sequence";
            }
            return inner;
        }
        return expectation{kind::left_to_the_rule, std::nullopt, "Alt with ESC"};
    }
    if (introducer == 'O') {
        // SS3 is an escape sequence of two bytes to a terminal; as a key, the byte after it
        // is the key's (F1 to F4, the arrows in application mode), with parameters before it
        // for a modifier (ESC O 1 ; 5 P).
        return expectation{kind::left_to_the_rule, std::nullopt, "SS3 and the byte after it"};
    }
    const auto byte = static_cast<unsigned char>(introducer);
    if (byte < 0x30 || byte == 0x7F || byte >= 0x80) {
        // ESC and a control, DEL, an intermediate or a UTF-8 character: Alt with that key,
        // where a terminal would run the control, drop DEL, or read an escape sequence with
        // intermediate bytes (ESC ( B), which no key sends.
        return expectation{kind::left_to_the_rule, std::nullopt, "Alt with one key"};
    }
    if (introducer == '[') {
        if (bytes.size() > 2 && bytes[2] == '[') {
            // The Linux console's F1 to F5: ESC [ [ and a letter.
            return expectation{kind::left_to_the_rule, std::nullopt, "ESC [ [ and one byte"};
        }
        if (bytes.size() > 2 && bytes[2] == 'M') {
            // X10 and normal mouse reports: three values after ESC [ M, raw bytes or, in the
            // UTF-8 kind, characters; after a press, the reports up to its release.
            return expectation{kind::at_least, parsed_end, "ESC [ M and three values"};
        }
        std::size_t digits = 2;
        while (digits < bytes.size() && is_digit(bytes[digits])) {
            ++digits;
        }
        if (digits > 2 && digits < bytes.size() && bytes[digits] == '$') {
            // rxvt's shifted keys: digits alone, then '$' as their final byte.
            return expectation{kind::rule_says_so, digits + 1, "rxvt's '$' after digits"};
        }
        // A byte that has no place in a sequence (a control, DEL, a byte of a UTF-8
        // character) ends the key before it, where a terminal runs the control, drops DEL
        // and goes on: typed after a sequence cut short, it is a key of its own (Enter,
        // Backspace, Ctrl-C), and it is the next key's. CAN and SUB, which a terminal takes
        // as the sequence's last byte, are such bytes too.
        for (std::size_t at = 2; at < bytes.size() && (!parsed_end || at < *parsed_end); ++at) {
            if (!has_a_place_in_a_sequence(bytes[at]) && bytes[at] != escape_byte) {
                return expectation{kind::rule_says_so, at, "a control inside a sequence"};
            }
        }
        if (digits > 2 && digits < bytes.size() && bytes[digits] == '~' &&
            std::strtol(std::string(bytes.substr(2, digits - 2)).c_str(), nullptr, 10) == 200) {
            // A bracketed paste: its text up to ESC [ 201 ~ is the key's.
            return expectation{kind::at_least, parsed_end, "a bracketed paste"};
        }
        if (parsed && parsed->dispatched && is_a_button_press(bytes.substr(0, parsed->at))) {
            // A click: the reports after a button's press, up to its release, are the key's.
            return expectation{kind::at_least, parsed_end, "a button's press"};
        }
        if (parsed && !parsed->dispatched && bytes[parsed->at - 1] != cancel_byte &&
            (parsed->at == bytes.size() || bytes[parsed->at] != escape_byte)) {
            // libvterm drops a sequence at a parameter byte after an intermediate, or at a
            // private marker after the first byte, where DEC's csi_ignore carries on to the
            // final byte, as the grammar does.
            return expectation{kind::at_least, parsed_end, "libvterm's invalid sequence"};
        }
    }
    return std::nullopt;
}

expectation expectation_for(std::string_view bytes) {
    const std::optional<parser_end> parsed = where_the_parser_ends(as_the_parser_knows_it(bytes));
    if (std::optional<expectation> differing = where_the_rules_differ(bytes, parsed)) {
        return *differing;
    }
    expectation same;
    if (parsed) {
        same.end = parsed->at;
    }
    return same;
}

// Random strings that begin with ESC, over the bytes that escape sequences and control
// strings are made of, and a few others: an introducer after ESC most of the time, then
// parameters, intermediates, finals, ESC (often before '\'), BEL, CAN, SUB, other controls,
// NUL, DEL, letters and a UTF-8 character, and now and then a mouse report or a paste's
// markers.
class escape_string_source {
    // Controls, SUB among them (which a terminal takes as CAN), NUL and DEL.
    static constexpr std::string_view other_controls{"\x01\r\n\t\x1a\x7f\0", 7};

public:
    explicit escape_string_source(unsigned long seed)
        : random_(static_cast<std::mt19937::result_type>(seed)) {}

    std::string next() {
        std::string bytes(1, escape_byte);
        if (!chance(10)) {
            bytes += pick("[[[[[]]]PPO_^X\x1b");
            if (bytes.back() == escape_byte && chance(2)) {
                bytes += pick("[[[]PO_");  // Alt with a sequence
            }
            if (bytes.back() == '[' && chance(6)) {
                append_mouse_report(bytes);
            } else if (bytes.back() == '[' && chance(20)) {
                bytes += "200~";  // a paste, which the end marker may end
            }
        }
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 24)(random_);
        while (bytes.size() < length + 2) {
            append_one(bytes);
        }
        return bytes;
    }

private:
    bool chance(int one_in) { return std::uniform_int_distribution<int>(1, one_in)(random_) == 1; }

    char pick(std::string_view from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
    }

    // The rest of an SGR or urxvt mouse report, a press, a release, motion or the wheel, then
    // perhaps another report.
    void append_mouse_report(std::string& bytes) {
        const bool sgr = chance(2);
        const int offset = sgr ? 0 : 32;
        bytes += sgr ? "<" : "";
        bytes += std::to_string(offset + pick_code());
        bytes +=
            ";" + std::to_string(1 + random_() % 200) + ";" + std::to_string(1 + random_() % 60);
        bytes += sgr && chance(2) ? 'm' : 'M';
        if (chance(2)) {
            bytes += "\x1b[";
            append_mouse_report(bytes);
        }
    }

    int pick_code() {
        static constexpr int codes[] = {0, 1, 2, 3, 32, 33, 35, 64, 65, 128, 4, 8, 16};
        return codes[std::uniform_int_distribution<std::size_t>(0, std::size(codes) - 1)(random_)];
    }

    void append_one(std::string& bytes) {
        switch (std::uniform_int_distribution<int>(0, 15)(random_)) {
            case 0:
            case 1:
            case 2:
            case 3:
                bytes += pick("0123456789");
                break;
            case 4:
            case 5:
                bytes += pick(";;;;:?<=>");
                break;
            case 6:
                bytes += pick("$$$ !\"#%&'()*+,-./");
                break;
            case 7:
            case 8:
                bytes += pick("ABCDHMPRSZ[\\]^_`abcmnpqrtuxy~~~");
                break;
            case 9:
                bytes += escape_byte;
                if (chance(2)) {
                    bytes += '\\';
                } else if (chance(8)) {
                    bytes += "[201~";
                }
                break;
            case 10:
                bytes += bell_byte;
                break;
            case 11:
                bytes += cancel_byte;
                break;
            case 12:
                bytes += pick(other_controls);
                break;
            case 13:
                bytes += "\xc3\xa9";
                break;
            default:
                bytes += pick("[]PO_^Xlsz ");
                break;
        }
    }

    std::mt19937 random_;
};

unsigned long differential_setting(const char* name, unsigned long fallback) {
    const char* const value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : fallback;
}

std::string shown(std::optional<std::size_t> end) {
    return end ? std::to_string(*end) : std::string("(not ended)");
}

// The reference itself, on sequences whose end DEC's diagram gives: so that a probe that
// went wrong could not make every comparison agree.
TEST(against_libvterm, the_parser_ends_sequences_where_decs_diagram_does) {
    struct known {
        std::string_view bytes;
        std::optional<std::size_t> end;
    };
    const known cases[] = {
        {"\x1b[1;5A", 6},                // a final byte
        {"\x1b[?2004;2$y!", 11},         // with an intermediate
        {"\x1b[1\x18Z", 4},              // CAN, the sequence's last byte
        {"\x1b[1\x1b[A", 3},             // ESC gives it up
        {"\x1b[12", std::nullopt},       // not ended yet
        {"\x1b]0;x\x07z", 6},            // OSC to BEL
        {"\x1b]0;x\x1b\\z", 7},          // to ST
        {"\x1b]0;x\x1bz", 5},            // ESC and another byte: given up
        {"\x1b]0;x\x18z", 6},            // cut by CAN
        {"\x1b]0;x\x1b", std::nullopt},  // ST, or a sequence after it
        {"\x1bP1$qm\x1b\\z", 8},         // DCS to ST
        {"\x1bP1\x07z\x1b\\", 7},        // BEL inside a DCS (asked as another control)
        {"\x1b_Gi=1\x1b\\z", 8},         // APC, asked as DCS
        {"\x1b^x\x07\x1b\\", 6},         // PM
        {"\x1bXx\x18", 4},               // SOS cut by CAN
        {"\x1b=z", 2},                   // an escape sequence of one byte
        {"\x1b(Bz", 3},                  // with an intermediate
    };
    for (const known& known_case : cases) {
        const std::optional<parser_end> parsed =
            where_the_parser_ends(as_the_parser_knows_it(known_case.bytes));
        const std::optional<std::size_t> end =
            parsed ? std::optional<std::size_t>(parsed->at) : std::nullopt;
        EXPECT_EQ(end, known_case.end) << testing::PrintToString(std::string(known_case.bytes));
    }
}

TEST(against_libvterm, a_key_ends_where_the_terminals_parser_ends_the_sequence) {
    const unsigned long seed = differential_setting("TOVRIN_KEY_DIFFERENTIAL_SEED", 20261231);
    const unsigned long cases = differential_setting("TOVRIN_KEY_DIFFERENTIAL_CASES", 200000);
    escape_string_source source(seed);
    unsigned long compared = 0;
    for (unsigned long round = 0; round < cases; ++round) {
        const std::string bytes = source.next();
        const std::optional<std::size_t> ours = where_the_key_ends(bytes, key_encoding::utf8);
        // A terminal that does not say that it sends UTF-8 makes the same keys of the bytes.
        ASSERT_EQ(where_the_key_ends(bytes, key_encoding::undeclared), ours)
            << testing::PrintToString(bytes) << " with IUTF8 off";
        const expectation expected = expectation_for(bytes);
        const std::string named = testing::PrintToString(bytes) + " (seed " + std::to_string(seed) +
                                  ", case " + std::to_string(round) + "): the key ends at " +
                                  shown(ours) + ", ";
        switch (expected.how) {
            case expectation::kind::same_end:
                ++compared;
                ASSERT_EQ(ours, expected.end) << named << "the parser at " << shown(expected.end);
                break;
            case expectation::kind::rule_says_so:
                ++compared;
                ASSERT_EQ(ours, expected.end)
                    << named << expected.rule << " at " << shown(expected.end);
                break;
            case expectation::kind::at_least:
                if (ours && expected.end) {
                    ASSERT_GE(*ours, *expected.end)
                        << named << expected.rule << ": the parser at " << *expected.end;
                } else if (ours) {
                    ADD_FAILURE() << named << expected.rule << ": the parser has not ended it";
                    return;
                }
                break;
            case expectation::kind::left_to_the_rule:
                break;
        }
    }
    // Most strings are compared end for end; a rule that grew to take them all would show.
    EXPECT_GT(compared, cases / 2);
}

}  // namespace
