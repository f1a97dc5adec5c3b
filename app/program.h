// The program's life from process entry to exit code, and how a click reaches its command.
#pragma once

#include <string_view>

#include "app/window_description.h"

namespace kestavo {

// The box that tells the user the main window cannot be opened, before the program ends.
inline constexpr std::string_view kStartupErrorTitle = kProgramName;
inline constexpr std::string_view kStartupErrorMessage = "无法打开主窗口，程序将退出。";

// The process exit code when the program cannot start: its window cannot be opened, or the front
// end finds no display to open it on.
inline constexpr int kStartupFailureExitCode = -1;

using ExitRoutine = void (*)();

// Called once by the front end's process entry after its toolkit is up. Begins the run (no window
// opened yet, MainWindowOfThisRun), resets the floating-point mode, runs the init hook, opens the
// main window, runs the message loop and shuts down. Returns the process exit code:
// kWindowClosedExitCode after the window was closed, kStartupFailureExitCode when it could not be
// opened.
int StartProgram();

// Whether a window of the program is open: its main window is its only window (MainWindowLife
// tells whether it is open). A message box belongs to the command that shows it and is closed
// before that command returns.
bool AnyWindowOpen();

// The program's own start-up and clean-up hooks, called at fixed points of the sequence: the init
// hook before the window opens, the clean-up hook as the first exit routine at a normal end. Both
// are empty, since the program has nothing of its own to set up or release.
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
