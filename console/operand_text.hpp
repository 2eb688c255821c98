#ifndef TOVRIN_OPERAND_TEXT_HPP
#define TOVRIN_OPERAND_TEXT_HPP

#include <cstddef>
#include <string_view>

// The bytes of one operand as typed: growable without limit, owned, released on
// destruction. It grows in place where the allocator can (for large texts the C library
// remaps the pages instead of copying them), so a pasted operand of n bytes costs about n
// bytes of memory, not the 2n that copying into a new buffer would touch at each doubling.
class operand_text {
public:
    operand_text() = default;
    ~operand_text();
    operand_text(const operand_text&) = delete;
    operand_text& operator=(const operand_text&) = delete;

    // Appends one byte; false, with the text as it was, when memory runs out.
    [[nodiscard]] bool push_back(char byte);

    std::string_view view() const { return {bytes_, size_}; }

private:
    char* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

#endif
