// The program's message loop: wide-character throughout, keys through the window's handling first.
#include "app/front_end.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/window_keys_win32.h"

namespace kestavo::platform {

int RunMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) {
            return static_cast<int>(message.wParam);
        }
        if (result == -1) {
            return -1;  // the queue itself failed; nothing more can reach the window
        }
        if (win32::HandleWindowKey(message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        // Whatever control has the focus after a message is the one to give it back to: a click
        // into the inactive window counts as well, where the activation comes after the click.
        win32::RememberFocus();
    }
}

}  // namespace kestavo::platform
