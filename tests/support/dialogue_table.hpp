// The table of scripted dialogues that every build of the program is run on.
#ifndef TESTS_DIALOGUE_TABLE_HPP
#define TESTS_DIALOGUE_TABLE_HPP

#include <ostream>
#include <string>
#include <vector>

struct scripted_dialogue {
    std::string name;
    std::string keys;
    std::string transcript;
    std::string left_unread;
};

// Reads the table: a row per line, name, keys, transcript and input left unread separated
// by tabs, with \r, \n, \t, \\ and \xHH escapes; lines starting with # are comments.
// Throws std::runtime_error for a file that cannot be read or a malformed row.
std::vector<scripted_dialogue> load_dialogue_table(const std::string& path);

// Names the row in test output.
void PrintTo(const scripted_dialogue& row, std::ostream* out);

#endif
