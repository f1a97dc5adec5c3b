// Reading, writing and hiding the main window's controls by name; texts UTF-8.
#include "app/front_end.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/text_win32.h"

namespace kestavo {

std::string ReadText(std::string_view control) {
    HWND handle = win32::ControlWindow(control);
    if (handle == nullptr) {
        return {};
    }
    const int length = GetWindowTextLengthW(handle);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(handle, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return win32::WideToUtf8(text);
}

void WriteText(std::string_view control, std::string_view text) {
    HWND handle = win32::ControlWindow(control);
    if (handle != nullptr) {
        SetWindowTextW(handle, win32::Utf8ToWide(text).c_str());
    }
}

void SetVisible(std::string_view control, std::int32_t visible) {
    HWND handle = win32::ControlWindow(control);
    if (handle != nullptr) {
        // SW_SHOWNA: showing a control again must not take the focus or activate anything.
        ShowWindow(handle, visible != 0 ? SW_SHOWNA : SW_HIDE);
    }
}

}  // namespace kestavo
