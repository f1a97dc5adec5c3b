// The open main window and its controls, as the other Win32 files of the program reach them.
#pragma once

#include <string_view>

#include "app/window_description.h"
#include "platform/win32/win32.h"

namespace kestavo::win32 {

// The main window, or nullptr when it is not open.
HWND MainWindow();
// The description the open window was built from, or nullptr.
const WindowDescription* OpenWindowDescription();

// The control of that name, or nullptr.
HWND ControlWindow(std::string_view name);
// The name of one of the window's controls; empty for any other window.
std::string_view ControlName(HWND control);
bool IsControlVisible(std::string_view name);

// Tells the window's focus memory which control has the focus now, for the next time the window
// gets it back.
void RememberFocus();

}  // namespace kestavo::win32
