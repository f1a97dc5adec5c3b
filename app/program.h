// The program's life from process entry to exit code, and how a click reaches its command.
#pragma once

#include <string_view>

#include "app/window_description.h"

namespace kestavo {

// The box that tells the user the main window cannot be opened, before the program ends.
inline constexpr std::string_view kStartupErrorTitle = kProgramName;
inline constexpr std::string_view kStartupErrorMessage = "无法打开主窗口，程序将退出。";

using ExitRoutine = void (*)();

// Called once by the front end's process entry after its toolkit is up. Resets the floating-point
// mode, runs the init hook, opens the main window, runs the message loop and shuts down. Returns
// the process exit code: 0 after the window was closed, -1 when it could not be opened.
int StartProgram();

// The program's own start-up and clean-up hooks. Both are empty, since the program has nothing of
// its own to set up or release, but they keep their places in the start-up and shutdown sequence.
void ProgramInit();
void ProgramCleanup();
void RegisterExitRoutine(ExitRoutine routine);
// Runs the platform's loop until the quit message; returns the quit message's code.
int RunMessageLoop();
// Shuts down: no click runs a command any more; the exit routines still registered run once each
// in registration order, whatever the exit code, and the list is emptied. Returns the exit code.
// (The start-up failure empties the list first, so ProgramCleanup runs only after a normal end.)
int EndProgram(int exit_code);

// Called by the front end when a button of the main window was clicked (mouse or space bar): runs
// the command bound to it, at once; nothing once shutdown has begun.
void DispatchClick(std::string_view control);

}  // namespace kestavo
