// The system's message box, for the program's messages.
#include "app/front_end.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/text_win32.h"

namespace kestavo {

int ShowSystemMessageBox(OwnerWindow owner, std::string_view message, std::string_view title,
                         std::uint32_t style) {
    // A task-modal box disables the main window, which may drop the focus before the window is
    // deactivated: note it now so that it comes back when the box closes.
    win32::RememberFocus();
    HWND owner_window = static_cast<HWND>(const_cast<void*>(owner));
    return MessageBoxW(owner_window, win32::Utf8ToWide(message).c_str(),
                       win32::Utf8ToWide(title).c_str(), style);
}

}  // namespace kestavo
