// The whole contract of a front end (platform/win32, platform/qt, and the tests' fake platform):
// everything it must provide, what of the core it calls, and the rules it carries out.
//
// A front end provides these functions, each declared in the layer that calls it, so that
// dependencies keep running one way (services <- commands <- app <- platform), and owns the
// process entry:
//   services/message_box.h  ShowSystemMessageBox (the system's modal box behind ShowMessage)
//   commands/controls.h     ReadText, WriteText, SetVisible (the controls the commands work on)
//   app/platform.h          MillisecondsSinceStart, OpenMainWindow, RunMessageLoop,
//                           ShowStartupError
// ResetFloatingPointMode (app/platform.h) is not written by a front end: the build links the one
// for its CPU, platform/x86, platform/arm64 or platform/cfenv, into whichever front end it builds
// (the fake platform records the call instead).
//
// Texts cross the contract as UTF-8, both ways; the empty text stands for "no text". A text passed
// in stays the caller's and is not kept after the call; a text returned (a std::string) is the
// caller's. Everything runs on the main thread.
//
// The front end calls the core, and decides none of what these answer:
// - app/program.h: StartProgram from its process entry once its toolkit is up, and its exit code
//   as the process's; kStartupFailureExitCode when it ends before that (no display); DispatchClick
//   when a button is clicked. (AnyWindowOpen is StartProgram's own question, answered by
//   MainWindowLife; no front end asks it.)
// - app/main_window_life.h, the window's life: the window opens once per run, so OpenMainWindow
//   asks MainWindowOfThisRun's MayOpen before it builds anything, and tells Opened once the
//   window is built. It tells Destroyed whenever its main window is destroyed, and ends the
//   message loop with kWindowClosedExitCode when that answers true; so the loop ends when the
//   main window is destroyed, and a window that failed to open ends no loop.
// - app/window_description.h, when it builds the window: CanOpen before anything is made,
//   CentredPosition for the outer frame, and each row's flags: the edit boxes'
//   hides_selection_without_focus, and their text_limit, which the toolkit is told in place of
//   its own default, so that both programs take as much of a text and cut it in the same place.
// - app/accessible_names.h: CreationOrder where the toolkit names a box after the control made
//   before it, AccessibleName and LabelOf where it is told names and labels directly.
// - app/keyboard.h: WindowKeyAction for every key press, with the key turned into a KeyPress, and
//   its answer carried out before the focused control sees the key: no control claims a key of
//   its own, so the toolkit's controls are not asked. MoveFocusByTab for where Tab and Shift+Tab
//   move the focus and whether the whole text is then selected. A FocusMemory told which control
//   has the focus (at each deactivation at least, and before a message box disables the window),
//   asked where the focus goes whenever the window gets it (InitialFocus on the first time): so
//   after a message box closes, the focus is back on the control that had it. The toolkit's own
//   Enter, Tab and focus handling is turned off where it would decide otherwise.
//
// Left to each front end and its system: the icon. Both show the one picture in
// platform/icon/kestavo.ico, which holds it at 16, 32 and 48 pixels, as the window's large and
// small icon; which of its sizes the window shows is the system's metric (the Windows program
// loads the sizes of SM_CXICON and SM_CXSMICON, the Qt program offers all three to the window
// manager), not a rule of the program.
#pragma once

#include "app/main_window_life.h"  // IWYU pragma: export
#include "app/platform.h"          // IWYU pragma: export
#include "commands/controls.h"     // IWYU pragma: export
#include "services/message_box.h"  // IWYU pragma: export
