// The floating-point reset of the front ends on 64-bit ARM: FPCR 0, the CPU's own start-up state
// (round to nearest, no exception trapped, no flush to zero, no default NaN), and no exception
// flag raised. There is no 64-bit mantissa to choose; NumbersEqual gives the x87's answer without
// one.
#include <cstdint>

#include "app/front_end.h"

namespace kestavo::platform {

void ResetFloatingPointMode() {
    const std::uint64_t start_up_state = 0;
    asm volatile("msr fpcr, %0\n\tmsr fpsr, %0" : : "r"(start_up_state) : "memory");
}

}  // namespace kestavo::platform
