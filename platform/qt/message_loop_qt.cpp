// The message loop on Qt.
#include "platform/qt/message_loop_qt.h"

#include <QApplication>

#include "app/front_end.h"

namespace kestavo::qt {
namespace {

bool loop_running = false;

}  // namespace

void EndMessageLoop(int exit_code) {
    // Outside the loop, as when a test of the window closes it, Qt would keep the request and end
    // the next loop to start, a message box's, at once.
    if (loop_running) {
        QCoreApplication::exit(exit_code);
    }
}

}  // namespace kestavo::qt

namespace kestavo::platform {

int RunMessageLoop() {
    // The loop ends when the main window is destroyed (EndMessageLoop), not when Qt finds no
    // visible window left.
    QApplication::setQuitOnLastWindowClosed(false);
    qt::loop_running = true;
    const int exit_code = QApplication::exec();
    qt::loop_running = false;
    return exit_code;
}

}  // namespace kestavo::platform
