// The main window's key handling: Tab, Shift+Tab and Esc act on the window before any control.
#include "app/keyboard.h"
#include "platform/qt/main_window_qt.h"
#include "platform/qt/text_qt.h"

namespace kestavo::qt {
namespace {

struct WindowKey {
    Key key = Key::Other;
    bool shift = false;
};

WindowKey ToWindowKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // Ctrl, Alt and Meta combinations belong to the control (Ctrl+Tab) or to the system (Alt+F4).
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return {Key::Other, shift};
    }
    switch (event.key()) {
        case Qt::Key_Tab:
            return {Key::Tab, shift};
        case Qt::Key_Backtab:  // what Shift+Tab arrives as
            return {Key::Tab, true};
        case Qt::Key_Escape:
            return {Key::Escape, shift};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return {Key::Enter, shift};
        case Qt::Key_F1:
            return {Key::F1, shift};
        default:
            return {Key::Other, shift};
    }
}

}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && HandleKey(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::focusNextPrevChild(bool next) {
    MoveFocus(next);
    return true;
}

bool MainWindow::HandleKey(const QKeyEvent& event) {
    const auto [key, shift] = ToWindowKey(event);
    switch (WindowKeyAction(description_, key, shift)) {
        case KeyAction::FocusNext:
            MoveFocus(true);
            return true;
        case KeyAction::FocusPrevious:
            MoveFocus(false);
            return true;
        case KeyAction::CloseWindow:
            close();
            return true;
        case KeyAction::PassToControl:
            break;
    }
    return false;
}

void MainWindow::MoveFocus(bool forward) {
    const QWidget* focused = focusWidget();
    const std::string current =
        focused != nullptr && focused != this ? ToUtf8(focused->objectName()) : std::string();
    const auto is_visible = [this](std::string_view name) { return IsControlVisible(name); };
    if (QWidget* next = Control(NextInTabOrder(description_, is_visible, current, forward))) {
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
}

}  // namespace kestavo::qt
