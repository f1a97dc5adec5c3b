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
// and activates it. False, with nothing shown, when the window may not open (MainWindowLife,
// app/main_window_life.h), CanOpen refuses the description or any window cannot be created.
bool OpenMainWindow(const WindowDescription& window);

// Retrieves and dispatches messages (keys first through the window's key handling) until the main
// window's end ends the loop (MainWindowLife::Destroyed answering true); returns the code it was
// ended with, kWindowClosedExitCode.
int RunMessageLoop();

// Tells the user that the program cannot start, in an error box with one OK button, and waits for
// OK.
void ShowStartupError(std::string_view title, std::string_view message);

}  // namespace kestavo::platform
