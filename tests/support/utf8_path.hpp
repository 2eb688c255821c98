// A file's path given as UTF-8 bytes, as CMake writes the paths it compiles in.
#ifndef TOVRIN_TESTS_UTF8_PATH_HPP
#define TOVRIN_TESTS_UTF8_PATH_HPP

#include <filesystem>
#include <string>
#include <string_view>

// A narrow path is read in the system's code page on Windows, where a letter beyond ASCII
// in a build's folder (`ä b/src`) would name another file; a path made from UTF-8 is read
// as UTF-8 everywhere.
inline std::filesystem::path utf8_path(std::string_view bytes) {
    std::u8string text;
    for (const char byte : bytes) {
        text.push_back(static_cast<char8_t>(byte));
    }
    return std::filesystem::path(text);
}

#endif
