// The floating-point reset of the front ends on CPUs without a file of their own: the C library's
// default environment, the one the program started in (round-to-nearest, no exception trapped,
// no flag raised). There is no 64-bit mantissa to choose; NumbersEqual gives the x87's answer
// without one.
#include <cfenv>

#include "app/front_end.h"

namespace kestavo::platform {

void ResetFloatingPointMode() { std::fesetenv(FE_DFL_ENV); }

}  // namespace kestavo::platform
