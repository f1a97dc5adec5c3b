// The random source against worked examples of its generator, seeding and range rules.
#include "services/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace kestavo {
namespace {

// Holds the random source to worked numbers for seeding from the clock, for explicit seeds and for
// fitting a generator output into a range. Each test builds its own source around a clock frozen
// at one value, so no result depends on real time or on another test. The tests then seed or draw
// and compare the drawn number, the state or the seed counter.
RandomSource SourceWithClock(std::uint32_t milliseconds) {
    return RandomSource([milliseconds] { return milliseconds; });
}

TEST(RandomSource, UnseededGeneratorStartsFromStateOne) {
    RandomSource source = SourceWithClock(0);
    const std::array<std::int32_t, 5> expected = {41, 18467, 6334, 26500, 19169};
    for (const std::int32_t output : expected) {
        // With both bounds omitted a draw hands out the generator's output unchanged, so five
        // draws in a row show the raw sequence, one step each.
        EXPECT_EQ(source.DrawInRange(std::nullopt, std::nullopt), output);
    }
}

TEST(RandomSource, SeedingsInOneMillisecondDiffer) {
    RandomSource source = SourceWithClock(1000);
    // Each seed is the clock plus the counter left by the seeding before: 1000 + 0, then 1000 +
    // 332 = 1332, then 1000 + 484 = 1484. Without the counter all three seeds would be 1000.
    const std::array<std::array<std::uint32_t, 2>, 3> seed_then_counter = {
        {{1000, 332}, {1332, 484}, {1484, 788}}};
    for (const auto& [seed, counter] : seed_then_counter) {
        source.SeedFromClock();
        EXPECT_EQ(source.state(), seed);
        EXPECT_EQ(source.seed_counter(), counter);
    }
}

TEST(RandomSource, ClockAtItsLargestWrapsWithTheLargestCounterStep) {
    RandomSource source = SourceWithClock(4294967295U);
    source.SeedFromClock();
    EXPECT_EQ(source.state(), 4294967295U);
    EXPECT_EQ(source.seed_counter(), 355U);
    source.SeedFromClock();  // 4294967295 + 355 wraps to 354
    EXPECT_EQ(source.state(), 354U);
}

TEST(RandomSource, ExplicitSeedLeavesCounterAlone) {
    RandomSource source = SourceWithClock(5);
    source.SeedFromClock();
    const std::uint32_t counter = source.seed_counter();
    source.Seed(1000);
    EXPECT_EQ(source.state(), 1000U);
    EXPECT_EQ(source.seed_counter(), counter);
}

struct DrawCase {
    const char* name = nullptr;
    std::optional<std::int32_t> lower;
    std::optional<std::int32_t> upper;
    std::int32_t expected = 0;  // after seeding with 1000, whose first output is 3304
};

TEST(RandomSource, DrawsAfterSeed1000) {
    // The draw is lower + output % (upper - lower + 1): for 1 to 50 that is 1 + 3304 % 50 = 5, and
    // for -5 to 3, taken as 0 to 3, it is 3304 % 4 = 0. The full range holds 2147483648 values,
    // one more than a 32-bit signed integer can count.
    const std::array<DrawCase, 8> cases = {{
        {"in order", 1, 50, 5},
        {"reversed", 50, 1, 5},
        {"negative lower bound counts as 0", -5, 3, 0},
        {"wide range reaches only lo + output", 100, 99999, 3404},
        {"full range gives the output", 0, 2147483647, 3304},
        {"both bounds omitted give the output", std::nullopt, std::nullopt, 3304},
        {"omitted lower bound is 0", std::nullopt, 10, 3304 % 11},
        {"omitted upper bound is the largest", 10, std::nullopt, 3314},
    }};
    for (const DrawCase& c : cases) {
        RandomSource source = SourceWithClock(0);
        source.Seed(1000);
        EXPECT_EQ(source.DrawInRange(c.lower, c.upper), c.expected) << c.name;
    }
}

TEST(RandomSource, EqualBoundsTakeNoGeneratorStep) {
    // Negative bounds become 0 before the two are compared, so -3 and -9 count as equal, as do 0
    // and -1.
    const std::array<std::array<std::int32_t, 3>, 3> cases = {{{7, 7, 7}, {-3, -9, 0}, {0, -1, 0}}};
    for (const auto& [lower, upper, expected] : cases) {
        RandomSource source = SourceWithClock(0);
        source.Seed(1000);
        EXPECT_EQ(source.DrawInRange(lower, upper), expected);
        // An unchanged state shows that no output was used up, so the next draw is the one that
        // would have come anyway.
        EXPECT_EQ(source.state(), 1000U);
    }
}

TEST(RandomSource, WideRangeNeverDrawsAboveLowerBoundPlus32767) {
    RandomSource source = SourceWithClock(0);
    for (std::uint32_t seed = 0; seed < 200000; seed += 7) {
        // The unsigned product wraps modulo 2^32, which spreads the seeds over the whole range of
        // states; as the factor is odd, no two of them fall together.
        source.Seed(seed * 2654435761U);
        const std::int32_t drawn = source.DrawInRange(100, 99999);
        ASSERT_GE(drawn, 100);
        ASSERT_LE(drawn, 32867);
    }
}

}  // namespace
}  // namespace kestavo
