// Whether Qt can reach a display: when it cannot, Qt ends the process itself with a fatal error.
#pragma once

#include <string>

namespace kestavo::qt {

// Empty when a window can be opened, as far as can be told before Qt starts; otherwise why not,
// in words for the user.
std::string DisplayProblem();

}  // namespace kestavo::qt
