// The whole contract of a front end (platform/win32, platform/qt, and the tests' fake platform):
// everything it must provide, and what of the core it calls.
//
// A front end provides every function declared in the three headers below, and owns the process
// entry. Each function is declared in the layer that calls it, so that dependencies keep running
// one way (services <- commands <- app <- platform):
//   services/message_box.h  ShowSystemMessageBox (the system's modal box behind ShowMessage)
//   commands/controls.h     ReadText, WriteText, SetVisible (the controls the commands work on)
//   app/platform.h          MillisecondsSinceStart, ResetFloatingPointMode, OpenMainWindow,
//                           AnyWindowOpen, RunMessageLoop, ShowStartupError
//
// Texts cross the contract as UTF-8, both ways; the empty text stands for "no text". A text passed
// in stays the caller's and is not kept after the call; a text returned (a std::string) is the
// caller's. Everything runs on the main thread.
//
// The front end calls the core: StartProgram (app/program.h) from its process entry once its
// toolkit is up; DispatchClick when a button is clicked; CanOpen and CentredPosition
// (app/window_description.h) when it builds the window; and, for every key press, WindowKeyAction
// with the key turned into a KeyPress, then NextInTabOrder and InitialFocus (app/keyboard.h) for
// where the focus goes. It decides none of these rules itself.
#pragma once

#include "app/platform.h"          // IWYU pragma: export
#include "commands/controls.h"     // IWYU pragma: export
#include "services/message_box.h"  // IWYU pragma: export
