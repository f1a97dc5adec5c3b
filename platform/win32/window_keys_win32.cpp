// The main window's key handling: key messages turned into the program's key presses, and the
// window's answer carried out before the focused control sees the key. The system's dialog-box
// keyboard handling is not used: it has rules of its own for Enter and Tab.
#include "platform/win32/window_keys_win32.h"

#include "app/keyboard.h"
#include "platform/win32/main_window_win32.h"

namespace kestavo::win32 {
namespace {

Key KeyOf(WPARAM virtual_key) {
    switch (virtual_key) {
        case VK_TAB:
            return Key::Tab;
        case VK_ESCAPE:
            return Key::Escape;
        case VK_RETURN:
            return Key::Enter;
        case VK_F1:
            return Key::F1;
        default:
            return Key::Other;
    }
}

KeyPress KeyPressOf(const MSG& message) {
    return {.key = KeyOf(message.wParam),
            .shift = GetKeyState(VK_SHIFT) < 0,
            .control = GetKeyState(VK_CONTROL) < 0,
            // Keys pressed with Alt arrive as WM_SYSKEYDOWN with this context bit set.
            .alt = (HIWORD(message.lParam) & KF_ALTDOWN) != 0};
}

void MoveFocus(const WindowDescription& window, bool forward) {
    const FocusMove move =
        MoveFocusByTab(window, IsControlVisible, ControlName(GetFocus()), forward);
    HWND control = ControlWindow(move.to);
    if (control == nullptr) {
        return;
    }
    SetFocus(control);
    if (move.select_all) {
        SendMessageW(control, EM_SETSEL, 0, -1);
    }
}

}  // namespace

bool HandleWindowKey(const MSG& message) {
    HWND main_window = MainWindow();
    const WindowDescription* window = OpenWindowDescription();
    const bool key_down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    if (!key_down || main_window == nullptr || window == nullptr) {
        return false;
    }
    if (message.hwnd != main_window && IsChild(main_window, message.hwnd) == FALSE) {
        return false;
    }
    switch (WindowKeyAction(*window, KeyPressOf(message))) {
        case KeyAction::PassToControl:
            return false;
        case KeyAction::FocusNext:
            MoveFocus(*window, true);
            return true;
        case KeyAction::FocusPrevious:
            MoveFocus(*window, false);
            return true;
        case KeyAction::CloseWindow:
            // The same request as the close box.
            SendMessageW(main_window, WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        case KeyAction::ClickDefaultButton:
            if (HWND button = ControlWindow(window->default_button)) {
                SendMessageW(button, BM_CLICK, 0, 0);
            }
            return true;
    }
    return false;
}

}  // namespace kestavo::win32
