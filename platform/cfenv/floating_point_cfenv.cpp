// The floating-point reset of the front ends on CPUs other than x86: the C library's default
// environment, which is the CPU's own start-up state (round-to-nearest, no exception trapped, no
// flush to zero). Such CPUs have no 64-bit mantissa to choose; NumbersEqual gives the x87's answer
// without one.
#include <cfenv>

#include "app/front_end.h"

namespace kestavo::platform {

void ResetFloatingPointMode() { std::fesetenv(FE_DFL_ENV); }

}  // namespace kestavo::platform
