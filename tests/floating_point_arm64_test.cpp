// On 64-bit ARM the floating-point reset returns FPCR to the CPU's start-up state: round to
// nearest, no flush to zero, no default NaN, no exception trapped.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/platform.h"

namespace kestavo {
namespace {

std::uint64_t ReadFpcr() {
    std::uint64_t fpcr = 0;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
}

void WriteFpcr(std::uint64_t fpcr) { asm volatile("msr fpcr, %0" : : "r"(fpcr) : "memory"); }

TEST(ResetFloatingPointModeArm64, ClearsEveryModeBitOfFpcr) {
    constexpr std::uint64_t kRoundTowardsZero = 3U << 22;
    constexpr std::uint64_t kFlushToZero = 1U << 24;
    constexpr std::uint64_t kDefaultNaN = 1U << 25;
    constexpr std::uint64_t kAlternativeHalfPrecision = 1U << 26;
    constexpr std::uint64_t kModeBits =
        kRoundTowardsZero | kFlushToZero | kDefaultNaN | kAlternativeHalfPrecision;
    WriteFpcr(ReadFpcr() | kModeBits);
    ASSERT_EQ(ReadFpcr() & kModeBits, kModeBits);

    platform::ResetFloatingPointMode();

    // Bits 8 to 15 would trap exceptions; CPUs without trapping read them as 0.
    EXPECT_EQ(ReadFpcr() & (kModeBits | 0xFF00U), 0U);
}

}  // namespace
}  // namespace kestavo
