// The x86 floating-point reset undoes whatever rounding and trapping mode came before it.
#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

#include "app/platform.h"

namespace kestavo {
namespace {

TEST(ResetFloatingPointMode, RestoresRoundToNearestMaskedExceptionsAndTheLongMantissa) {
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);  // would trap on 1/0 below

    platform::ResetFloatingPointMode();

    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    volatile double zero = 0.0;
    EXPECT_EQ(1.0 / zero, std::numeric_limits<double>::infinity());
    volatile long double one = 1.0L;
    EXPECT_NE(one + 0x1p-63L, one);  // representable only with a 64-bit mantissa
}

}  // namespace
}  // namespace kestavo
