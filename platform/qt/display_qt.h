// Whether Qt can reach a display: when it cannot, Qt ends the process itself with a fatal error and
// advice that does not help (to reinstall the program).
#pragma once

#include <string>

namespace kestavo::qt {

// Empty when a window can be opened, as far as can be told before Qt starts; otherwise why not,
// in one line for the user: on X, the display that does not answer; on Wayland, the display that
// does not answer or the package that brings Qt's missing Wayland plugin.
std::string DisplayProblem();

// Names the X server to Qt when the user named no platform and one answers, and Wayland when only
// a Wayland compositor is there. On a Wayland session the program so runs through XWayland, where
// the desktop places its window and draws its title bar as for every other window; Qt 6 on its own
// would take Wayland first, and there draw its own title bar and leave the place to chance.
void PreferX11();

}  // namespace kestavo::qt
