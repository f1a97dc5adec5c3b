// The main window's own key handling, applied in the message loop before a control sees a key.
#pragma once

#include "platform/win32/win32.h"

namespace kestavo::win32 {

// True when the window took the key (WindowKeyAction answered anything but PassToControl): the
// message goes no further.
bool HandleWindowKey(const MSG& message);

}  // namespace kestavo::win32
