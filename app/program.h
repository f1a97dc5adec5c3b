// The program's life from process entry to exit code, and how a click reaches its command.
#pragma once

#include <string_view>

namespace kestavo {

using ExitRoutine = void (*)();

// Called once by the front end's process entry after its toolkit is up. Resets the floating-point
// mode, runs the init hook, opens the main window, runs the message loop and shuts down. Returns
// the process exit code: 0 after the window was closed, -1 when it could not be opened.
int StartProgram();

void ProgramInit();     // the program's own start-up hook: nothing to do
void ProgramCleanup();  // the program's own clean-up hook: nothing to do
void RegisterExitRoutine(ExitRoutine routine);
// Runs the platform's loop until the quit message; returns the quit message's code.
int RunMessageLoop();
// Shuts down: no click runs a command any more; the exit routines run once each in registration
// order (only for a normal end, exit code 0) and the list is emptied. Returns the exit code.
int EndProgram(int exit_code);

// Called by the front end when a button of the main window was clicked (mouse or space bar): runs
// the command bound to it, at once; nothing once shutdown has begun.
void DispatchClick(std::string_view control);

}  // namespace kestavo
