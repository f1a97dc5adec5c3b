// What the start-up sequence needs from a windowing platform; app/front_end.h lists the rest of
// what a front end provides.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/window_description.h"

namespace kestavo::platform {

// Milliseconds since the system started, modulo 2^32.
std::uint32_t MillisecondsSinceStart();

// Puts the floating-point unit in its default state: round-to-nearest, every exception masked,
// and on x86 the x87 unit's 64-bit mantissa.
void ResetFloatingPointMode();

// Builds the main window and its controls from the description, centred on the screen, and shows
// and activates it. False, with nothing shown, when CanOpen refuses the description or any window
// cannot be created.
bool OpenMainWindow(const WindowDescription& window);

// True from a successful OpenMainWindow until the main window is destroyed.
bool MainWindowOpen();

// Retrieves and dispatches messages (keys first through the window's key handling) until the quit
// message, posted with code 0 when the main window is destroyed (no window of the program is open
// then: AnyWindowOpen, app/program.h); returns its code.
int RunMessageLoop();

// Tells the user that the program cannot start, in an error box with one OK button, and waits for
// OK.
void ShowStartupError(std::string_view title, std::string_view message);

}  // namespace kestavo::platform
