// The main window's controls as the commands see them: found by name, texts in UTF-8.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "app/front_end.h"
#include "platform/qt/main_window_qt.h"
#include "platform/qt/text_qt.h"

namespace kestavo {
namespace {

// Once the window is closed there is nothing left to read or change.
QWidget* ControlOfOpenWindow(std::string_view control) {
    const qt::MainWindow* window = qt::OpenedMainWindow();
    return window != nullptr ? window->Control(control) : nullptr;
}

}  // namespace

std::string ReadText(std::string_view control) {
    QWidget* widget = ControlOfOpenWindow(control);
    if (const auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return qt::ToUtf8(edit->text());
    }
    if (const auto* label = qobject_cast<QLabel*>(widget)) {
        return qt::ToUtf8(label->text());
    }
    if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return qt::ToUtf8(button->text());
    }
    return {};
}

void WriteText(std::string_view control, std::string_view text) {
    QWidget* widget = ControlOfOpenWindow(control);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(qt::ToQString(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(qt::ToQString(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(qt::ToQString(text));
    }
}

void SetVisible(std::string_view control, std::int32_t visible) {
    if (QWidget* widget = ControlOfOpenWindow(control)) {
        widget->setVisible(visible != 0);
    }
}

}  // namespace kestavo
