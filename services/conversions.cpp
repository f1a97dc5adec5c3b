// The comparison of texts and the writing of integers; the readers of texts, the full-width
// folding and the comparison of numbers have files of their own.
#include "services/conversions.h"

#include <array>
#include <charconv>

namespace kestavo {

int CompareText(std::string_view left, std::string_view right) {
    // char_traits<char> compares bytes as unsigned values.
    const int order = left.compare(right);
    return (order > 0) - (order < 0);
}

std::string IntegerToText(std::int32_t n) {
    std::array<char, 11> digits{};  // "-2147483648"
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), n);
    return {digits.data(), written.ptr};
}

}  // namespace kestavo
