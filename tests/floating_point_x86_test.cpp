// The x86 floating-point reset also masks every exception and gives the x87 its 64-bit mantissa.
#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

#include "app/platform.h"

namespace kestavo {
namespace {

TEST(ResetFloatingPointModeX86, MasksTrapsAndRestoresTheLongMantissa) {
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);  // would trap on 1/0 below

    platform::ResetFloatingPointMode();

    volatile double zero = 0.0;
    EXPECT_EQ(1.0 / zero, std::numeric_limits<double>::infinity());
    volatile long double one = 1.0L;
    EXPECT_NE(one + 0x1p-63L, one);  // representable only with a 64-bit mantissa
}

}  // namespace
}  // namespace kestavo
