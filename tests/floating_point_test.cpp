// The floating-point reset undoes whatever rounding mode and exception flags came before it, on
// every CPU; the files beside this one check what is particular to a CPU family.
#include <gtest/gtest.h>

#include <cfenv>

#include "app/platform.h"

namespace kestavo {
namespace {

TEST(ResetFloatingPointMode, RestoresRoundToNearestClearedFlagsAndSubnormals) {
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    ASSERT_EQ(std::feraiseexcept(FE_INEXACT | FE_OVERFLOW), 0);

    platform::ResetFloatingPointMode();

    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    // Stored, so that a wider x87 register rounds to a double in the mode just set.
    volatile double one = 1.0;
    volatile double sum = one + 0x1p-53;
    EXPECT_EQ(sum, 1.0);  // a tie, rounded to the even neighbour
    volatile double smallest_normal = 0x1p-1022;
    volatile double quarter = smallest_normal / 4;
    EXPECT_EQ(quarter, 0x1p-1024);  // kept as a subnormal, not flushed to zero
}

}  // namespace
}  // namespace kestavo
