// The floating-point reset of both front ends on x86 and x86-64.
#include "app/front_end.h"

namespace kestavo::platform {

void ResetFloatingPointMode() {
    // fninit: 64-bit mantissa, round-to-nearest, every x87 exception masked (control word 0x037F).
    // 0x1F80 is the SSE unit's power-on state: the same rounding, every exception masked.
    unsigned int sse_default = 0x1F80;
    asm volatile("fninit\n\tldmxcsr %0" : : "m"(sse_default) : "memory");
}

}  // namespace kestavo::platform
