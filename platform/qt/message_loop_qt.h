// The program's message loop on Qt, as the main window's end ends it.
#pragma once

namespace kestavo::qt {

// Ends the program's message loop (RunMessageLoop) with that code; nothing while it does not run.
void EndMessageLoop(int exit_code);

}  // namespace kestavo::qt
