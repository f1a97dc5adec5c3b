// The millisecond clock behind the random source's seeding.
#include <ctime>

#include "app/front_end.h"

namespace kestavo::platform {

std::uint32_t MillisecondsSinceStart() {
    // CLOCK_BOOTTIME keeps counting while the machine sleeps, like the system's own uptime.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000U +
                              static_cast<std::uint64_t>(now.tv_nsec / 1'000'000);
    return static_cast<std::uint32_t>(milliseconds);  // modulo 2^32
}

}  // namespace kestavo::platform
