// The main window's key handling: Qt key events turned into the program's key presses, and the
// window's answer carried out before the focused control sees the key.
#include <QAbstractButton>
#include <QLineEdit>

#include "app/keyboard.h"
#include "platform/qt/main_window_qt.h"
#include "platform/qt/text_qt.h"

namespace kestavo::qt {
namespace {

Key KeyOf(int qt_key) {
    switch (qt_key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:  // what Shift+Tab arrives as
            return Key::Tab;
        case Qt::Key_Escape:
            return Key::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Key::Enter;
        case Qt::Key_F1:
            return Key::F1;
        default:
            return Key::Other;
    }
}

KeyPress KeyPressOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return {.key = KeyOf(event.key()),
            .shift = modifiers.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab,
            .control = modifiers.testFlag(Qt::ControlModifier),
            .alt = modifiers.testFlag(Qt::AltModifier)};
}

}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && HandleKey(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    // Every control that gets the focus is remembered: a click into the inactive window counts
    // as well, even where the window manager activates the window only after the click.
    if (event->type() == QEvent::FocusIn && watched != this) {
        focus_memory_.Remember(description_, ToUtf8(watched->objectName()));
    }
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::focusNextPrevChild(bool next) {
    MoveFocus(next);
    return true;
}

bool MainWindow::HandleKey(const QKeyEvent& event) {
    switch (WindowKeyAction(description_, KeyPressOf(event))) {
        case KeyAction::FocusNext:
            MoveFocus(true);
            return true;
        case KeyAction::FocusPrevious:
            MoveFocus(false);
            return true;
        case KeyAction::CloseWindow:
            close();
            return true;
        case KeyAction::ClickDefaultButton:
            if (auto* button =
                    qobject_cast<QAbstractButton*>(Control(description_.default_button))) {
                button->click();
            }
            return true;
        case KeyAction::PassToControl:
            // Qt's GNOME theme has a focused button take Enter as a press; here only the space bar
            // and the mouse press a button, on every desktop, and Enter has no effect on one.
            return KeyOf(event.key()) == Key::Enter &&
                   qobject_cast<const QAbstractButton*>(focusWidget()) != nullptr;
    }
    return false;
}

void MainWindow::MoveFocus(bool forward) {
    const QWidget* focused = focusWidget();
    const std::string current =
        focused != nullptr && focused != this ? ToUtf8(focused->objectName()) : std::string();
    const auto is_visible = [this](std::string_view name) { return IsControlVisible(name); };
    const FocusMove move = MoveFocusByTab(description_, is_visible, current, forward);
    QWidget* next = Control(move.to);
    if (next == nullptr) {
        return;
    }
    // Qt's own line edit selects its text on a Tab focus only when nothing is selected yet; the
    // focus comes for another reason here, and the selection as the window's rule says.
    next->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(next); edit != nullptr && move.select_all) {
        edit->selectAll();
    }
}

}  // namespace kestavo::qt
