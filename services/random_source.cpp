// The draws' random source: a seed counter shared by the process and a 32-bit linear congruential
// generator whose 15-bit outputs give the draws.
#include "services/random_source.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kestavo {

namespace {
// The generator is part of the program's behaviour, not a choice of quality: the same seed gives
// the same draws on every platform, so a draw can be worked out by hand. 214013 and 2531011, with
// the output taken from bits 16 to 30, are the classic C runtime's rand(), a generator that is
// small and widely documented; the system's own random functions play no part.
constexpr std::uint32_t kMultiplier = 214013;
constexpr std::uint32_t kIncrement = 2531011;
// Each seeding moves the counter on by 100 plus the new seed's low byte (100 to 355): never by 0,
// so clicks within one clock tick still get different seeds, and by varying steps, so that seeds
// of clicks in quick succession do not follow a fixed stride.
constexpr std::uint32_t kSeedCounterStep = 100;
constexpr std::int32_t kLargestBound = std::numeric_limits<std::int32_t>::max();
}  // namespace

RandomSource::RandomSource(MillisecondClock clock) : clock_(std::move(clock)) {}

void RandomSource::SeedFromClock() {
    const std::uint32_t seed = clock_() + seed_counter_;
    seed_counter_ += (seed & 0xFFU) + kSeedCounterStep;
    state_ = seed;
}

void RandomSource::Seed(std::uint32_t seed) { state_ = seed; }

std::uint32_t RandomSource::NextOutput() {
    state_ = state_ * kMultiplier + kIncrement;
    return (state_ >> 16U) & 0x7FFFU;
}

std::int32_t RandomSource::DrawInRange(std::optional<std::int32_t> lower,
                                       std::optional<std::int32_t> upper) {
    const std::int32_t a = std::max(lower.value_or(0), 0);
    const std::int32_t b = std::max(upper.value_or(kLargestBound), 0);
    const auto [lo, hi] = std::minmax(a, b);
    if (lo == hi) {
        return lo;
    }
    // Capped so that span + 1 stays a signed 32-bit value; only 0..2147483647 reaches the cap,
    // where it changes no result since outputs are below 32768.
    const std::int32_t span = std::min(hi - lo, kLargestBound - 1);
    const auto offset = NextOutput() % (static_cast<std::uint32_t>(span) + 1U);
    return lo + static_cast<std::int32_t>(offset);
}

}  // namespace kestavo
