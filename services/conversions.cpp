// The comparisons of texts and of numbers, and the writing of integers; the readers of texts and
// the full-width folding have files of their own.
#include "services/conversions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

// The drawn number is compared with the blocked one in the x87 unit's extended precision, which
// decides the few differences that lie within a double step of the tolerance.
static_assert(std::numeric_limits<long double>::digits == 64,
              "NumbersEqual needs the x87 extended long double (64-bit mantissa): build for x86 or "
              "x86-64, on Linux or on Windows with mingw-w64");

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

bool NumbersEqual(double a, double b) {
    constexpr long double kTolerance = 1e-7;  // the double nearest to 10^-7, not the long double
    const long double difference = static_cast<long double>(a) - static_cast<long double>(b);
    // A difference that is not a number, as between two equal infinities, counts as equal.
    return !(std::fabs(difference) > kTolerance);
}

}  // namespace kestavo
