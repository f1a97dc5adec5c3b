// The millisecond clock behind the random source's seed.
#include "app/front_end.h"
#include "platform/win32/win32.h"

namespace kestavo::platform {

std::uint32_t MillisecondsSinceStart() { return GetTickCount(); }

}  // namespace kestavo::platform
