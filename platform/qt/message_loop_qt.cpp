// The message loop and the start-up error box on Qt.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "app/platform.h"
#include "app/window_description.h"
#include "platform/qt/text_qt.h"

namespace kestavo::platform {

int RunMessageLoop() {
    // Qt ends the loop with code 0 once the last window of the program has closed.
    return QApplication::exec();
}

void ShowStartupError(std::string_view message) {
    // Also on standard error: whoever started the program from a terminal sees why it ended.
    std::fprintf(stderr, "kestavo: %.*s\n", static_cast<int>(message.size()), message.data());
    if (QApplication::instance() == nullptr) {
        return;
    }
    QMessageBox box(QMessageBox::Critical, qt::ToQString(MainWindowDescription().caption),
                    qt::ToQString(message), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace kestavo::platform
