// The clock-seeded pseudo-random source of the draws, with its fixed 32-bit generator.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace kestavo {

// Milliseconds since the system started, modulo 2^32.
using MillisecondClock = std::function<std::uint32_t()>;

class RandomSource {
public:
    explicit RandomSource(MillisecondClock clock);  // seed counter 0, generator state 1

    // Seeds from the clock plus the seed counter, so two seedings in one millisecond differ.
    void SeedFromClock();
    // The explicit seeding: no clock, counter unchanged.
    void Seed(std::uint32_t seed);
    // A number between the bounds (a missing lower bound is 0, a missing upper one 2147483647,
    // negative bounds are 0, the order does not matter); at most one generator step.
    std::int32_t DrawInRange(std::optional<std::int32_t> lower, std::optional<std::int32_t> upper);

    [[nodiscard]] std::uint32_t seed_counter() const { return seed_counter_; }
    [[nodiscard]] std::uint32_t state() const { return state_; }

private:
    // One step of the generator: the next 15-bit output, 0..32767.
    std::uint32_t NextOutput();

    MillisecondClock clock_;
    std::uint32_t seed_counter_ = 0;
    std::uint32_t state_ = 1;
};

}  // namespace kestavo
