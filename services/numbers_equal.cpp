// NumbersEqual: the drawn number against the blocked one, decided as the x87 unit decides it (the
// difference rounded to a 64-bit mantissa), but with integers, so that every CPU gives its answer.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "services/conversions.h"

namespace kestavo {
namespace {

// The double nearest to 10^-7 (a little below it).
constexpr double kTolerance = 1e-7;

// A double's bit pattern, copied: GCC 10 (Debian 11) has no std::bit_cast.
std::uint64_t BitsOf(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Magnitudes are compared by their bit patterns, which order non-negative doubles as their values
// do, whatever the floating-point mode makes of subnormals.
std::uint64_t MagnitudeBits(double x) { return BitsOf(x) & ~(std::uint64_t{1} << 63); }

// A non-negative number in units of 2^-128, as a 128-bit integer.
struct Fixed128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

constexpr int kFixedFractionBits = 128;

constexpr Fixed128 Add(Fixed128 x, Fixed128 y) {
    const std::uint64_t low = x.low + y.low;
    return {x.high + y.high + (low < x.low ? 1U : 0U), low};
}

constexpr bool Greater(Fixed128 x, Fixed128 y) {
    return x.high != y.high ? x.high > y.high : x.low > y.low;
}

// x - y for x >= y.
constexpr Fixed128 Subtract(Fixed128 x, Fixed128 y) {
    return {x.high - y.high - (x.low < y.low ? 1U : 0U), x.low - y.low};
}

// |x| in units of 2^-128, rounded down, or up with round_up; for |x| < 2^-22 (which keeps it
// within 106 bits) and exact from 2^-75 up.
Fixed128 ToFixed(double x, bool round_up) {
    const std::uint64_t bits = BitsOf(x);
    const auto biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // |x| = mantissa * 2^exponent; subnormals have the smallest exponent and no leading 1.
    const std::uint64_t mantissa =
        biased_exponent == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int exponent = (biased_exponent == 0 ? 1 : biased_exponent) - 1075;

    const int shift = exponent + kFixedFractionBits;
    if (shift >= 0) {
        return {shift == 0 ? 0 : mantissa >> (64 - shift), mantissa << shift};
    }
    const int dropped_bits = -shift;
    const std::uint64_t kept = dropped_bits >= 64 ? 0 : mantissa >> dropped_bits;
    const bool inexact = dropped_bits >= 64
                             ? mantissa != 0
                             : (mantissa & ((std::uint64_t{1} << dropped_bits) - 1)) != 0;
    return {0, kept + (round_up && inexact ? 1U : 0U)};
}

// The x87 unit's rounding never reverses an order, so its rounded difference exceeds the tolerance
// exactly when the exact difference exceeds the midpoint between the tolerance and the next 64-bit
// value above it, 2^-88 higher. A difference right on the midpoint rounds to the tolerance, whose
// last mantissa bit is even, and counts as equal.
Fixed128 Threshold() {
    return Add(ToFixed(kTolerance, false),
               Fixed128{0, std::uint64_t{1} << (kFixedFractionBits - 88)});
}

}  // namespace

bool NumbersEqual(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return true;  // the difference is not a number
    }
    if (std::isinf(a) || std::isinf(b)) {
        return a == b;  // two infinities of one sign leave no number either
    }
    const bool a_is_larger = MagnitudeBits(a) >= MagnitudeBits(b);
    const double larger = a_is_larger ? a : b;
    const double smaller = a_is_larger ? b : a;

    if (MagnitudeBits(larger) >= MagnitudeBits(0x1p-22)) {
        // The double difference decides here, however it is rounded: it is exact where a and b
        // lie within a factor of two of each other (a double beyond the tolerance lies a whole
        // double step beyond it), and everywhere else at least 2^-23, far above the tolerance.
        return !(std::fabs(a - b) > kTolerance);
    }
    if (MagnitudeBits(larger) < MagnitudeBits(0x1p-75)) {
        return true;  // the difference is at most 2^-74
    }
    // Both below 2^-22, the larger one exact in units of 2^-128. The threshold is a whole number
    // of units, so the smaller one's bits below a unit cannot tip the comparison once it is
    // rounded up where it adds to the difference and down where it takes from it.
    const Fixed128 larger_units = ToFixed(larger, false);
    const Fixed128 difference = std::signbit(a) != std::signbit(b)
                                    ? Add(larger_units, ToFixed(smaller, true))
                                    : Subtract(larger_units, ToFixed(smaller, false));
    return !Greater(difference, Threshold());
}

}  // namespace kestavo
