// The two commands of the main window's buttons.
#pragma once

#include <string_view>

#include "services/random_source.h"

namespace kestavo {

inline constexpr std::string_view kBothBoundsEmptyMessage = "首尾值为空";
inline constexpr std::string_view kDrawAgainMessage = "请重新抽选一次";

// The draw button: a number of the typed range into the result box, rejected when it is the
// blocked number. Hides the blocked-number box and its label for good.
void DrawCommand(RandomSource& random);

// The clear button: empties the result box.
void ClearCommand();

}  // namespace kestavo
