// The box that tells the user the program cannot start, on Qt.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "app/front_end.h"
#include "platform/qt/text_qt.h"

namespace kestavo::platform {

void ShowStartupError(std::string_view title, std::string_view message) {
    // Also on standard error: whoever started the program from a terminal sees why it ended.
    std::fprintf(stderr, "kestavo: %.*s\n", static_cast<int>(message.size()), message.data());
    if (QApplication::instance() == nullptr) {
        return;
    }
    QMessageBox box(QMessageBox::Critical, qt::ToQString(title), qt::ToQString(message),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace kestavo::platform
