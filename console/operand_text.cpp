/*
 * Appends bytes to a malloc-family buffer that doubles when full: 64, 128, 256.
 */
#include "operand_text.hpp"

#include <cstdlib>
#include <limits>

operand_text::~operand_text() {
    std::free(bytes_);
}

bool operand_text::push_back(char byte) {
    if (size_ == capacity_) {
        constexpr std::size_t first_capacity = 64;
        // Doubling a larger capacity would wrap round to a smaller size.
        if (capacity_ > std::numeric_limits<std::size_t>::max() / 2) {
            return false;
        }
        const std::size_t grown = capacity_ == 0 ? first_capacity : capacity_ * 2;
        // On failure the old block stays allocated, so bytes_ must keep pointing to it.
        void* moved = std::realloc(bytes_, grown);
        if (moved == nullptr) {
            return false;
        }
        bytes_ = static_cast<char*>(moved);
        capacity_ = grown;
    }
    bytes_[size_++] = byte;
    return true;
}
