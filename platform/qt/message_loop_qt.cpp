// The message loop on Qt.
#include <QApplication>

#include "app/front_end.h"
#include "platform/qt/main_window_qt.h"

namespace kestavo::platform {

int RunMessageLoop() {
    // The loop ends with code 0 when the main window is destroyed, not when Qt finds no visible
    // window left.
    QApplication::setQuitOnLastWindowClosed(false);
    qt::MainWindow* window = qt::OpenedMainWindow();
    if (window == nullptr) {
        return 0;
    }
    QObject::connect(window, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}

}  // namespace kestavo::platform
