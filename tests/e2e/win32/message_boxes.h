// Message boxes and activation: the wait-box, wait-closed and wait-active commands, each answered
// by the function of its name. A window is named by its handle, as wait-box answers it.
#pragma once

#include <windows.h>

#include "json_line.h"

namespace kestavo_e2e {

// The message box shown within `timeout` ms, with what it says once it is active.
JsonObject WaitBox(DWORD timeout);

// Yes once the window is gone or hidden; if not, where it is and whether its thread answers.
JsonObject WaitClosed(HWND window, DWORD timeout);

// Yes once the window is the foreground window.
JsonObject WaitActive(HWND window, DWORD timeout);

}  // namespace kestavo_e2e
