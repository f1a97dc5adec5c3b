// Checks the X display before Qt connects to it, so that a missing one is reported plainly, and
// chooses it over a Wayland compositor.
#include "platform/qt/display_qt.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace kestavo::qt {
namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

bool CanConnect(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

}  // namespace

std::string DisplayProblem() {
    // Another platform chosen on purpose (offscreen, wayland, vnc), or a list Qt tries in turn
    // ("xcb;wayland"), is left to Qt to bring up.
    const std::string_view platform = Environment("QT_QPA_PLATFORM");
    if (!platform.empty() &&
        (!platform.starts_with("xcb") || platform.find(';') != std::string_view::npos)) {
        return {};
    }
    const std::string display(Environment("DISPLAY"));
    if (display.empty()) {
        return "no display to show the window on (DISPLAY is not set); start Kestavo from a "
               "desktop session";
    }
    if (!CanConnect(display)) {
        return "cannot open the display \"" + display + "\"; start Kestavo from a desktop session";
    }
    return {};
}

void PreferX11() {
    if (!Environment("QT_QPA_PLATFORM").empty()) {
        return;  // the user's own choice stands
    }
    const std::string display(Environment("DISPLAY"));
    if (!display.empty() && CanConnect(display)) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else if (!Environment("WAYLAND_DISPLAY").empty()) {
        setenv("QT_QPA_PLATFORM", "wayland", 1);
    }
}

}  // namespace kestavo::qt
