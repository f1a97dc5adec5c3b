// The message loop on Qt.
#include <QApplication>

#include "app/front_end.h"

namespace kestavo::platform {

int RunMessageLoop() {
    // Qt ends the loop with code 0 once the last window of the program has closed.
    return QApplication::exec();
}

}  // namespace kestavo::platform
