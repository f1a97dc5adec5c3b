// The commands on one titled window and its controls: window, controls, find, text and
// wait-focus, each answered by the function of its name. A control is found by its kind and its
// accessible name (read_back_protocol.md).
#pragma once

#include <windows.h>

#include <string>

#include "json_line.h"

namespace kestavo_e2e {

// Where the window stands on the screen, its frame's styles and whether it takes input.
JsonObject Window(HWND window);

// A row for each child of the window.
JsonObject Controls(HWND window);

// The row of the one child of that kind and name.
JsonObject Find(HWND window, const std::wstring& kind, const std::wstring& name);

// The text of the one child of that kind and name.
JsonObject Text(HWND window, const std::wstring& kind, const std::wstring& name);

// Yes once the child of that kind and name has the focus; either way, the control that has it.
JsonObject WaitFocus(HWND window, const std::wstring& kind, const std::wstring& name,
                     DWORD timeout);

}  // namespace kestavo_e2e
