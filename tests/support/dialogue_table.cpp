/*
 * Loads a tab-separated text file into rows of a name and three byte strings. Each line is split
 * at its tabs first and its last three fields are unescaped afterwards, so a tab inside a field is
 * written \t and does not split it. The first malformed line throws std::runtime_error, so a
 * caller gets the whole table or none of it.
 */
#include "dialogue_table.hpp"

#include <fstream>
#include <stdexcept>
#include <string_view>

#include "utf8_path.hpp"

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    throw std::runtime_error(std::string("bad hex digit in dialogue table: ") + c);
}

std::string unescape(std::string_view text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            bytes.push_back(text[at]);
            continue;
        }
        if (++at == text.size()) {
            throw std::runtime_error("dialogue table: escape at the end of a field");
        }
        switch (text[at]) {
            case 'r':
                bytes.push_back('\r');
                break;
            case 'n':
                bytes.push_back('\n');
                break;
            case 't':
                bytes.push_back('\t');
                break;
            case '\\':
                bytes.push_back('\\');
                break;
            case 'x':
                // Both digits must lie inside the field: with at on the 'x', the last one is at +
                // 2. For \x1b the byte is 1 * 16 + 11 = 27.
                if (at + 2 >= text.size()) {
                    throw std::runtime_error("dialogue table: short \\x escape");
                }
                bytes.push_back(
                    static_cast<char>(hex_digit(text[at + 1]) * 16 + hex_digit(text[at + 2])));
                at += 2;
                break;
            default:
                throw std::runtime_error("dialogue table: unknown escape");
        }
    }
    return bytes;
}

}  // namespace

std::vector<scripted_dialogue> load_dialogue_table(const std::string& path) {
    std::ifstream file(utf8_path(path));
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<scripted_dialogue> rows;
    for (std::string line; std::getline(file, line);) {
        // A '#' marks a comment only in the first column; a line with a space before it is parsed
        // as a row.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            // On the last field tab is npos, and substr() cuts the oversized count down to the
            // rest of the line. Adjacent tabs give an empty field, which still counts towards the
            // four.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        if (fields.size() != 4) {
            throw std::runtime_error("dialogue table: not four fields in: " + line);
        }
        rows.push_back({fields[0], unescape(fields[1]), unescape(fields[2]), unescape(fields[3])});
    }
    return rows;
}

// GoogleTest finds this overload by the argument's type and prints the name for a row instead of
// its raw bytes.
void PrintTo(const scripted_dialogue& row, std::ostream* out) {
    *out << row.name;
}
