// The box that tells the user the program cannot start, on Win32.
#include "app/front_end.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/win32.h"

namespace kestavo::platform {

void ShowStartupError(std::string_view title, std::string_view message) {
    MessageBoxW(nullptr, win32::Utf8ToWide(message).c_str(), win32::Utf8ToWide(title).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace kestavo::platform
