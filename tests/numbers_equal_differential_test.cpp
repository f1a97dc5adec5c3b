// NumbersEqual against the x87 unit's own answer on ten million pairs of doubles. Where this build
// has the x87's long double, every pair is compared with it; everywhere the answers of each family
// of pairs must give the hash recorded below, which the x87 runs prove on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ios>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>

#include "services/conversions.h"

namespace kestavo {
namespace {

// long double is the x87's extended format: a 64-bit mantissa and a 15-bit exponent.
constexpr bool kHasX87LongDouble = std::numeric_limits<long double>::digits == 64 &&
                                   std::numeric_limits<long double>::max_exponent == 16384;

bool X87NumbersEqual(double a, double b) {
    const long double difference = static_cast<long double>(a) - static_cast<long double>(b);
    return !(std::fabs(difference) > static_cast<long double>(1e-7));
}

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr double kTolerance = 1e-7;

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }
double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// x moved by `steps` doubles away from zero, or towards it and through it for negative steps.
double Nudge(double x, std::int64_t steps) {
    const std::uint64_t sign = Bits(x) & kSignBit;
    const std::int64_t magnitude = static_cast<std::int64_t>(Bits(x) & ~kSignBit) + steps;
    return magnitude >= 0 ? FromBits(sign | static_cast<std::uint64_t>(magnitude))
                          : FromBits((sign ^ kSignBit) | static_cast<std::uint64_t>(-magnitude));
}

double PowerOfTwo(std::int64_t exponent) {  // -1074 to 1023
    return exponent >= -1022 ? FromBits(static_cast<std::uint64_t>(exponent + 1023) << 52)
                             : FromBits(std::uint64_t{1} << (exponent + 1074));
}

// SplitMix64: the same sequence on every CPU. The pairs are made with integers and with
// subtractions that are exact, so every build sees the same pairs; a function's arguments are
// evaluated in no fixed order, so at most one of them draws.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low + 1)));
    }
    bool Coin() { return (Next() & 1) != 0; }

    // A random sign and mantissa with a biased exponent from the range (0: a subnormal).
    double Double(std::int64_t lowest_exponent, std::int64_t highest_exponent) {
        const auto exponent =
            static_cast<std::uint64_t>(Between(lowest_exponent, highest_exponent));
        const std::uint64_t mantissa = Next() & ((std::uint64_t{1} << 52) - 1);
        return FromBits((Coin() ? kSignBit : 0) | exponent << 52 | mantissa);
    }

private:
    std::uint64_t state_;
};

struct Pair {
    double a;
    double b;
};

// Either order, and both signs turned or not: the answer is the same.
Pair Shuffle(Pair pair, Random& random) {
    if (random.Coin()) {
        pair = {pair.b, pair.a};
    }
    return random.Coin() ? Pair{-pair.a, -pair.b} : pair;
}

// b about the tolerance below a, for 2^-24 <= a < 2^29: a less the number of a's mantissa steps
// that make up the tolerance, give or take two; steps across a power of two below a are half as
// long.
double ToleranceBelow(double a, Random& random) {
    const auto exponent = static_cast<std::int64_t>((Bits(a) >> 52) & 0x7FF) - 1075;
    const std::uint64_t tolerance_mantissa = (Bits(kTolerance) & ((1ULL << 52) - 1)) | 1ULL << 52;
    const auto steps = static_cast<std::int64_t>(tolerance_mantissa >> (exponent + 76));
    return Nudge(a, -(steps + random.Between(-2, 2)));
}

// The pairs, by family; `index` counts the pairs of a family from 0.
using MakePair = Pair (*)(Random& random, std::uint64_t index);

Pair RandomBits(Random& random, std::uint64_t /*index*/) {
    return {FromBits(random.Next()), FromBits(random.Next())};
}

// Any magnitude, the second one half the time within a few powers of two of the first.
Pair RandomMagnitudes(Random& random, std::uint64_t /*index*/) {
    const double a = random.Double(0, 2046);
    if (random.Coin()) {
        return {a, random.Double(0, 2046)};
    }
    const auto exponent = static_cast<std::int64_t>((Bits(a) >> 52) & 0x7FF);
    return {a, random.Double(std::max<std::int64_t>(exponent - 3, 0),
                             std::min<std::int64_t>(exponent + 3, 2046))};
}

// a from 2^-23 to 2^28 and b the tolerance below it: exact differences of a few double steps
// around the tolerance.
Pair ExactDifferencesNearTheTolerance(Random& random, std::uint64_t /*index*/) {
    const double a = std::fabs(random.Double(1000, 1051));
    return Shuffle({a, ToleranceBelow(a, random)}, random);
}

// Differences that need more than a double's 53 bits: the tolerance and a small number, landing
// on both sides of the midpoint between the tolerance and the next 64-bit value above it.
Pair ToleranceAndATail(Random& random, std::uint64_t /*index*/) {
    constexpr double kHalfStep = 0x1p-88;  // the midpoint's distance above the tolerance
    const std::int64_t near = random.Coin() ? random.Between(0, 7) : random.Between(0, 1 << 20);
    switch (random.Below(4)) {
        case 0: {  // near the tolerance against anything small, subnormals included
            const double tail = random.Double(0, 1023 - 60);
            return Shuffle({Nudge(kTolerance, random.Between(-4, 4)), tail}, random);
        }
        case 1: {  // a below the tolerance, b of the other sign making up the rest and a half step
            const double a = Nudge(kTolerance, -near);
            const double rest = kTolerance - a;  // exact: a is within a factor of two
            return Shuffle({a, -Nudge(rest + kHalfStep, random.Between(-3, 3))}, random);
        }
        case 2: {  // a above the tolerance, b of its sign taking off all but a half step
            const double a = Nudge(kTolerance, near + 1);
            const double excess = a - kTolerance;  // exact, as above
            return Shuffle({a, Nudge(excess - kHalfStep, random.Between(-3, 3))}, random);
        }
        default: {  // the tolerance against powers of two about the half step
            const double a = Nudge(kTolerance, random.Between(-4, 4));
            const double half_step = PowerOfTwo(random.Between(-90, -86));
            const double b = random.Coin() ? half_step : -half_step;
            return Shuffle({a, Nudge(b, random.Between(-3, 3))}, random);
        }
    }
}

// a from half the tolerance to twice it, b a few double steps from a less the tolerance.
Pair ToleranceAndDoubleSteps(Random& random, std::uint64_t /*index*/) {
    const auto lowest = static_cast<std::int64_t>(Bits(kTolerance / 2));
    const auto highest = static_cast<std::int64_t>(Bits(kTolerance * 2));
    const double a = FromBits(static_cast<std::uint64_t>(random.Between(lowest, highest)));
    const double rest = a - kTolerance;  // exact: a is within a factor of two
    return Shuffle({a, Nudge(rest, random.Between(-3, 3))}, random);
}

// Numbers next to powers of two, where the step between doubles changes.
Pair NearPowersOfTwo(Random& random, std::uint64_t /*index*/) {
    const std::int64_t exponent =
        random.Coin() ? random.Between(-90, -20) : random.Between(-1074, 1023);
    const double a = Nudge(PowerOfTwo(exponent), random.Between(-2, 2));
    switch (random.Below(3)) {
        case 0:
            return Shuffle({a, Nudge(a, random.Between(-3, 3))}, random);
        case 1: {
            const std::int64_t lower_exponent = exponent - random.Between(0, 70);
            const double lower = PowerOfTwo(std::max<std::int64_t>(lower_exponent, -1074));
            const double b = random.Coin() ? lower : -lower;
            return Shuffle({a, Nudge(b, random.Between(-2, 2))}, random);
        }
        default: {  // the tolerance below a power of two from 2^-23 to 2^28
            const double power = PowerOfTwo(random.Between(-23, 28));
            const double above_power = Nudge(power, random.Between(0, 2));
            return Shuffle({above_power, ToleranceBelow(above_power, random)}, random);
        }
    }
}

Pair Subnormals(Random& random, std::uint64_t /*index*/) {
    const double a = random.Double(0, 0);
    return Shuffle({a, random.Coin() ? random.Double(0, 0) : random.Double(0, 2046)}, random);
}

// Every pair of the special values, then special values against random numbers.
Pair SpecialValues(Random& random, std::uint64_t index) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const std::array<double, 32> specials = {
        0.0,
        -0.0,
        kInfinity,
        -kInfinity,
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        FromBits(0x7FF0000000000001),  // a signalling NaN
        FromBits(0xFFFFFFFFFFFFFFFF),
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        Nudge(std::numeric_limits<double>::min(), -1),  // the largest subnormal
        std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        1.0,
        -1.0,
        kTolerance,
        -kTolerance,
        Nudge(kTolerance, 1),
        Nudge(kTolerance, -1),
        0x1p-88,
        -0x1p-88,
        Nudge(0x1p-88, 1),
        Nudge(0x1p-88, -1),
        0x1p-22,
        Nudge(0x1p-22, -1),
        0x1p-23,
        0x1p-24,
        0x1p-75,
        Nudge(0x1p-75, -1),
        5.0,
        Nudge(5.0, 1),
    };
    const auto at = [&specials](std::uint64_t position) {
        return specials.at(static_cast<std::size_t>(position));
    };
    const std::uint64_t count = specials.size();
    if (index < count * count) {
        return {at(index / count), at(index % count)};
    }
    const double special = at(random.Below(count));
    return Shuffle({special, random.Double(0, 2046)}, random);
}

// What the x87 unit answers for each family: how many of its pairs are equal, and the FNV-1a hash
// of its answers in order (a byte 1 for equal, 0 for not).
struct Family {
    std::string_view name;
    MakePair make;
    std::uint64_t pairs;
    std::uint64_t equal_pairs;
    std::uint64_t answers_hash;
};

const std::array kFamilies = {
    Family{"RandomBits", RandomBits, 1'000'000, 239'452, 0x1E240ACAEE109551},
    Family{"RandomMagnitudes", RandomMagnitudes, 1'500'000, 544'666, 0x30E86CDF0628BDEF},
    Family{"ExactDifferencesNearTheTolerance", ExactDifferencesNearTheTolerance, 1'500'000, 920'050,
           0xF54F5D09786713F5},
    Family{"ToleranceAndATail", ToleranceAndATail, 3'000'000, 1'668'057, 0xF0FBC3A96BED5866},
    Family{"ToleranceAndDoubleSteps", ToleranceAndDoubleSteps, 1'000'000, 571'693,
           0xA12E135D76556E3C},
    Family{"NearPowersOfTwo", NearPowersOfTwo, 1'500'000, 1'257'620, 0x9F75E6D5993EDE9D},
    Family{"Subnormals", Subnormals, 500'000, 372'284, 0x5782808FBABD8B9D},
    Family{"SpecialValues", SpecialValues, 200'000, 73'458, 0x3D1543A4A8F1D5C5},
};

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const char byte : bytes) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001B3;
    }
    return hash;
}

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

class NumbersEqualDifferential : public testing::TestWithParam<Family> {};

TEST_P(NumbersEqualDifferential, GivesTheX87sAnswers) {
    const Family& family = GetParam();
    Random random(Fnv1a(family.name));
    std::uint64_t equal_pairs = 0;
    std::uint64_t hash = 0xCBF29CE484222325;
    int mismatches = 0;
    for (std::uint64_t index = 0; index < family.pairs; ++index) {
        const Pair pair = family.make(random, index);
        const bool equal = NumbersEqual(pair.a, pair.b);
        equal_pairs += equal ? 1 : 0;
        hash = (hash ^ (equal ? 1U : 0U)) * 0x100000001B3;
        if constexpr (kHasX87LongDouble) {
            if (equal != X87NumbersEqual(pair.a, pair.b)) {
                ++mismatches;
                ADD_FAILURE() << std::hexfloat << pair.a << " and " << pair.b << ": "
                              << (equal ? "equal" : "not equal") << ", the x87 says otherwise";
                ASSERT_LT(mismatches, 10);
            }
        }
    }
    std::cout << "[          ] " << family.name << ": " << family.pairs << " pairs, " << equal_pairs
              << " equal, answers hash 0x" << std::hex << hash << std::dec
              << (kHasX87LongDouble ? ", each compared with the x87\n" : "\n");
    EXPECT_EQ(equal_pairs, family.equal_pairs);
    EXPECT_EQ(hash, family.answers_hash);
}

INSTANTIATE_TEST_SUITE_P(Families, NumbersEqualDifferential, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& family) {
                             return std::string(family.param.name);
                         });

}  // namespace
}  // namespace kestavo
