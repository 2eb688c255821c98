// The key grammar's emoji sequences against an implementation of Unicode's grapheme clusters
// of its own: ICU's. The grammar takes a key that begins with an emoji or a regional
// indicator up to the end of its first grapheme cluster, with two differences on purpose,
// which the comparison leaves out:
//   - a SpacingMark does not join an emoji (it does in a cluster): it is a letter of a
//     script, and typed after an emoji it is the next key, which reading on would take;
//   - a key holds at most key_extent::longest_emoji_sequence characters, and ends there.
#include <gtest/gtest.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "joining_class.hpp"
#include "key_extent.hpp"
#include "support/first_key.hpp"
#include "support/key_streams.hpp"

namespace {

int grapheme_break_of(char32_t code_point) {
    return u_getIntPropertyValue(static_cast<UChar32>(code_point), UCHAR_GRAPHEME_CLUSTER_BREAK);
}

// The joining class that ICU's properties give a code point.
joining_class icu_joining_class_of(char32_t code_point) {
    if (u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_EXTENDED_PICTOGRAPHIC)) {
        return joining_class::pictographic;
    }
    switch (grapheme_break_of(code_point)) {
        case U_GCB_EXTEND:
            return joining_class::extend;
        case U_GCB_ZWJ:
            return joining_class::zwj;
        case U_GCB_REGIONAL_INDICATOR:
            return joining_class::regional_indicator;
        default:
            return joining_class::other;
    }
}

// The Unicode version of the committed table, from its first line.
std::string table_unicode_version() {
    std::ifstream table(JOINING_CLASS_TABLE);
    std::string first_line;
    std::getline(table, first_line);
    const std::string marker = "from Unicode ";
    const auto at = first_line.find(marker);
    return at == std::string::npos
               ? ""
               : first_line.substr(at + marker.size(), first_line.find('\'') - at - marker.size());
}

std::string icu_unicode_version() {
    UVersionInfo version;
    u_getUnicodeVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    // ICU leaves out a last part that is 0: 15.0 for 15.0.0.
    std::string out = text;
    while (std::count(out.begin(), out.end(), '.') < 2) {
        out += ".0";
    }
    return out;
}

class against_icu : public testing::Test {
protected:
    void SetUp() override {
        const std::string ours = table_unicode_version();
        ASSERT_FALSE(ours.empty()) << "no version on the table's first line";
        if (ours != icu_unicode_version()) {
            GTEST_SKIP() << "ICU has Unicode " << icu_unicode_version() << ", the table " << ours;
        }
    }
};

TEST_F(against_icu, every_code_point_has_the_joining_class_that_icu_gives_it) {
    for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
        ASSERT_EQ(joining_class_of(code_point), icu_joining_class_of(code_point))
            << "U+" << std::hex << static_cast<unsigned long>(code_point);
    }
}

// The byte offset of the end of the first grapheme cluster in UTF-8 text, by ICU.
std::size_t first_cluster_end(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UText, UText* (*)(UText*)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status),
        utext_close);
    const std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)> breaks(
        ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), ubrk_close);
    ubrk_setUText(breaks.get(), utext.get(), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return static_cast<std::size_t>(ubrk_following(breaks.get(), 0));
}

// Random text that begins with an emoji or a regional indicator and goes on with what may
// join it, and with what may not.
class emoji_text_source {
public:
    std::vector<char32_t> next() {
        std::vector<char32_t> text{start()};
        if (chance(8)) {
            // A long sequence of what always joins, past the most characters a key holds.
            while (text.size() < 2 * key_extent::longest_emoji_sequence) {
                if (chance(3)) {
                    text.push_back(0x200D);
                    text.push_back(pick(starts_));
                } else {
                    text.push_back(pick(extends_));
                }
            }
            return text;
        }
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 40)(random_);
        while (text.size() <= length) {
            text.push_back(chance(10) ? any_code_point() : pick(chance(2) ? joiners_ : others_));
        }
        return text;
    }

private:
    bool chance(int one_in) { return std::uniform_int_distribution<int>(1, one_in)(random_) == 1; }

    char32_t pick(const std::vector<std::pair<char32_t, char32_t>>& ranges) {
        const auto& range =
            ranges[std::uniform_int_distribution<std::size_t>(0, ranges.size() - 1)(random_)];
        return std::uniform_int_distribution<char32_t>(range.first, range.second)(random_);
    }

    // An emoji or a regional indicator, as ICU has them.
    char32_t start() {
        for (;;) {
            const char32_t code_point = pick(starts_);
            const joining_class kind = icu_joining_class_of(code_point);
            if (kind == joining_class::pictographic || kind == joining_class::regional_indicator) {
                return code_point;
            }
        }
    }

    char32_t any_code_point() {
        for (;;) {
            const char32_t code_point =
                std::uniform_int_distribution<char32_t>(0x80, 0x10FFFF)(random_);
            if (code_point < 0xD800 || code_point > 0xDFFF) {
                return code_point;
            }
        }
    }

    std::mt19937 random_{20261221};
    // Emoji (people, hearts, kisses, the black flag, the copyright sign, gender signs and the
    // rest of the pictographic blocks) and regional indicators.
    const std::vector<std::pair<char32_t, char32_t>> starts_{
        {0x1F466, 0x1F469}, {0x1F476, 0x1F476}, {0x1F44D, 0x1F44D}, {0x2764, 0x2764},
        {0x1F48B, 0x1F48B}, {0x1F3F4, 0x1F3F4}, {0x00A9, 0x00A9},   {0x1F600, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x2600, 0x26FF},   {0x1F1E6, 0x1F1FF}, {0x1FA70, 0x1FAFF}};
    // What joins in some places: emoji modifiers, the joiner, variation selectors, tags,
    // combining marks and the keycap, emoji and regional indicators.
    const std::vector<std::pair<char32_t, char32_t>> joiners_{
        {0x1F3FB, 0x1F3FF}, {0x200D, 0x200D},   {0x200D, 0x200D},   {0xFE0E, 0xFE0F},
        {0xE0100, 0xE01EF}, {0xE0020, 0xE007F}, {0x0300, 0x036F},   {0x20E3, 0x20E3},
        {0x1F466, 0x1F469}, {0x2640, 0x2642},   {0x1F1E6, 0x1F1FF}, {0x1F91D, 0x1F91D}};
    // Extend characters: emoji modifiers, variation selectors, tags and combining marks.
    const std::vector<std::pair<char32_t, char32_t>> extends_{{0x1F3FB, 0x1F3FF},
                                                              {0xFE0E, 0xFE0F},
                                                              {0xE0100, 0xE01EF},
                                                              {0xE0020, 0xE007F},
                                                              {0x0300, 0x036F}};
    // What never joins an emoji, or joins only in a cluster: letters, Hangul, a Prepend
    // character, SpacingMarks, CJK, the line ends and other controls.
    const std::vector<std::pair<char32_t, char32_t>> others_{
        {'a', 'z'},       {'0', '9'},       {'\r', '\r'},     {'\n', '\n'},
        {0x00E9, 0x00E9}, {0x1100, 0x1100}, {0x1161, 0x1161}, {0xAC00, 0xAC00},
        {0x0600, 0x0605}, {0x0903, 0x0903}, {0x093E, 0x0940}, {0x4E00, 0x4E00},
        {0x200B, 0x200B}, {0x2028, 0x2028}, {0x0001, 0x001F}, {0x0080, 0x009F}};
};

TEST_F(against_icu, an_emoji_key_ends_where_its_grapheme_cluster_does) {
    emoji_text_source source;
    std::size_t compared = 0;
    for (int round = 0; round < 100000; ++round) {
        const std::vector<char32_t> code_points = source.next();
        std::string text;
        std::vector<std::size_t> ends;  // the byte offset after each character
        for (const char32_t code_point : code_points) {
            text += utf8_of(code_point);
            ends.push_back(text.size());
        }
        const std::size_t cluster_end = first_cluster_end(text);
        const auto characters = static_cast<std::size_t>(
            std::find(ends.begin(), ends.end(), cluster_end) - ends.begin() + 1);
        std::size_t expected = cluster_end;
        if (characters > key_extent::longest_emoji_sequence) {
            expected = ends[key_extent::longest_emoji_sequence - 1];
        }
        const std::size_t ours = length_of_first_key(text);
        const auto ours_in_characters =
            static_cast<std::size_t>(std::find(ends.begin(), ends.end(), ours) - ends.begin() + 1);
        ASSERT_LE(ours_in_characters, ends.size())
            << "the key ends inside a character: " << testing::PrintToString(text);
        if (ours < expected &&
            grapheme_break_of(code_points[ours_in_characters]) == U_GCB_SPACING_MARK) {
            continue;  // joined in a cluster, not in a key
        }
        ++compared;
        ASSERT_EQ(ours, expected) << testing::PrintToString(text);
    }
    // Most texts hold no SpacingMark where it would make a difference.
    EXPECT_GT(compared, 90000u);
}

}  // namespace
