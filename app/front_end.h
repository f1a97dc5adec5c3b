// The whole contract of a front end (platform/win32, platform/qt, and the tests' fake platform):
// everything it must provide, and what of the core it calls.
//
// A front end provides every function declared in the three headers below, and owns the process
// entry. Each function is declared in the layer that calls it, so that dependencies keep running
// one way (services <- commands <- app <- platform):
//   services/message_box.h  ShowSystemMessageBox (the system's modal box behind ShowMessage)
//   commands/controls.h     ReadText, WriteText, SetVisible (the controls the commands work on)
//   app/platform.h          MillisecondsSinceStart, ResetFloatingPointMode, OpenMainWindow,
//                           RunMessageLoop, ShowStartupError
//
// Texts cross the contract as UTF-8, both ways; the empty text stands for "no text". A text passed
// in stays the caller's and is not kept after the call; a text returned (a std::string) is the
// caller's. Everything runs on the main thread.
//
// The front end calls the core, and decides none of what these answer:
// - app/program.h: StartProgram from its process entry once its toolkit is up, and its exit code
//   as the process's; kStartupFailureExitCode when it ends before that (no display); DispatchClick
//   when a button is clicked.
// - app/main_window_life.h: MainWindowOfThisRun's MayOpen before OpenMainWindow builds anything,
//   Opened once it is built, Destroyed when it is destroyed, and the loop ended with
//   kWindowClosedExitCode when that answers true.
// - app/window_description.h, when it builds the window: CanOpen before anything is made,
//   CentredPosition for the outer frame, and each row's flags, including the edit boxes'
//   hides_selection_without_focus.
// - app/accessible_names.h: CreationOrder where the toolkit names a box after the control made
//   before it, AccessibleName and LabelOf where it is told names and labels directly.
// - app/keyboard.h: WindowKeyAction for every key press, with the key turned into a KeyPress;
//   NextInTabOrder for where Tab goes and SelectsAllOnTab for what it selects there; a FocusMemory
//   told which control has the focus (at each deactivation at least), asked where the focus goes
//   whenever the window gets it (InitialFocus on the first time). The toolkit's own Enter, Tab and
//   focus handling is turned off where it would decide otherwise.
#pragma once

#include "app/main_window_life.h"  // IWYU pragma: export
#include "app/platform.h"          // IWYU pragma: export
#include "commands/controls.h"     // IWYU pragma: export
#include "services/message_box.h"  // IWYU pragma: export
