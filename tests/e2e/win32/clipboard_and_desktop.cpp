// The clipboard and the Wine desktop: setting the clipboard's text, waiting for the desktop.
#include "clipboard_and_desktop.h"

#include <windows.h>

#include <string>

#include "command_lines.h"
#include "json_line.h"
#include "waits.h"

namespace kestavo_e2e {

namespace {

std::string FileBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) != FALSE && read > 0) {
        bytes.append(chunk, read);
    }
    CloseHandle(file);
    return bytes;
}

}  // namespace

// Puts the file's text on the clipboard from inside the system, as a program that copied it would:
// a large text offered by another X client reaches Wine in pieces, which it gives up on when the
// machine is slow.
JsonObject SetClipboard(const std::wstring& path) {
    const std::string bytes = FileBytes(path);
    const int length = static_cast<int>(bytes.size());
    const int count = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    if (count == 0) {
        return Refusal(L"no UTF-8 text in " + path);
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(count) + 1) * sizeof(wchar_t));
    auto* text = static_cast<wchar_t*>(memory != nullptr ? GlobalLock(memory) : nullptr);
    if (text == nullptr) {
        GlobalFree(memory);
        return Refusal(L"out of memory for the clipboard's text");
    }
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text, count);
    text[count] = L'\0';
    GlobalUnlock(memory);
    // The clipboard takes data only from an owner with a window.
    static HWND owner =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    bool set = false;
    if (OpenClipboard(owner) != FALSE) {
        set = EmptyClipboard() != FALSE && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        CloseClipboard();
    }
    if (!set) {
        GlobalFree(memory);
        return Refusal(L"cannot set the clipboard");
    }
    JsonObject answer;
    return answer.Flag("ok", true);
}

// Under Wine the desktop belongs to a process of its own (explorer.exe /desktop), which gives it
// its display: a process finds its display driver through this property of the desktop window.
// The driver starts that process and sees its first X windows; this waits, bounded, for the
// property, so that the program starts on a desktop that is ready (driver.py says why).
JsonObject WaitDesktop(DWORD timeout_ms) {
    HWND desktop = GetDesktopWindow();
    const bool ready = PollUntil(timeout_ms, [desktop] {
        return GetPropW(desktop, L"__wine_display_device_guid") != nullptr;
    });
    if (!ready) {
        return Refusal(L"the desktop process gave the desktop no display");
    }
    JsonObject answer;
    return answer.Flag("ok", true);
}

}  // namespace kestavo_e2e
