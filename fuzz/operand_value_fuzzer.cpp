// Any bytes as an operand text: the conversion agrees with the reference reading.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "operand_value.hpp"
#include "reference_conversion.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (operand_value(text) != reference_value(text)) {
        std::abort();
    }
    return 0;
}
