// Checks the display before Qt connects to it, so that a missing one is reported plainly, and
// chooses the X server over a Wayland compositor.
#include "platform/qt/display_qt.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kestavo::qt {
namespace {

// The Debian package that brings Qt's Wayland plugin for the Qt this program is built with.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
constexpr const char* kWaylandPluginPackage = "qt6-wayland";
#else
constexpr const char* kWaylandPluginPackage = "qtwayland5";
#endif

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

// The socket a Wayland client connects to: WAYLAND_DISPLAY itself when it is a path, otherwise
// that name in XDG_RUNTIME_DIR. Empty when there is none to connect to.
std::string WaylandSocketPath() {
    const std::string_view name = Environment("WAYLAND_DISPLAY");
    if (name.starts_with('/')) {
        return std::string(name);
    }
    const std::string_view runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) {
        return {};
    }
    return std::string(runtime) + "/" + std::string(name.empty() ? "wayland-0" : name);
}

bool CanConnectToWayland(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd < 0) {
        return false;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own cast
    const bool connected =
        connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(socket_fd);
    return connected;
}

// Whether Qt will find its Wayland platform plugin, in the folders it loads platform plugins from.
bool HasWaylandPlugin() {
    QStringList folders;
    if (const QByteArray own = qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty()) {
        folders << QString::fromLocal8Bit(own);
    }
    const QString plugin_paths = QString::fromLocal8Bit(qgetenv("QT_PLUGIN_PATH"));
    for (const QString& folder : plugin_paths.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        folders << folder + QStringLiteral("/platforms");
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
#else
    folders << QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
#endif
    for (const QString& folder : folders) {
        if (!QDir(folder).entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty()) {
            return true;
        }
    }
    return false;
}

std::string WaylandProblem() {
    if (Environment("WAYLAND_SOCKET").empty()) {  // a socket handed over is already connected
        const std::string path = WaylandSocketPath();
        if (!CanConnectToWayland(path)) {
            const std::string why =
                path.empty() ? "XDG_RUNTIME_DIR is not set" : "nothing answers at " + path;
            return "cannot open the Wayland display \"" +
                   std::string(Environment("WAYLAND_DISPLAY")) + "\" (" + why +
                   "); start Kestavo from a desktop session";
        }
    }
    if (!HasWaylandPlugin()) {
        return std::string(
                   "no X server answers and Qt's Wayland plugin is not installed; install "
                   "the package ") +
               kWaylandPluginPackage + ", or start Kestavo from an X session";
    }
    return {};
}

}  // namespace

std::string DisplayProblem() {
    const std::string_view platform = Environment("QT_QPA_PLATFORM");
    if (platform == "wayland") {
        return WaylandProblem();
    }
    // Another platform chosen on purpose (offscreen, vnc), or a list Qt tries in turn
    // ("xcb;wayland"), is left to Qt to bring up.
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
