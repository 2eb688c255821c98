#include "joining_class.hpp"

#include <algorithm>
#include <iterator>

namespace {

struct code_point_range {
    char32_t first;
    char32_t last;
    joining_class kind;
};

// Sorted ranges that do not overlap; every code point outside them is other.
constexpr code_point_range ranges[] = {
#include "joining_class_table.inc"
};

}  // namespace

joining_class joining_class_of(char32_t code_point) {
    // The first range that ends at or after the code point holds it, if any does.
    const auto* const range =
        std::lower_bound(std::begin(ranges), std::end(ranges), code_point,
                         [](const code_point_range& r, char32_t c) { return r.last < c; });
    return range != std::end(ranges) && range->first <= code_point ? range->kind
                                                                   : joining_class::other;
}
