// Test helper: the Win32 read-back helper (kestavo_e2e_driver.exe), which reads the Windows
// program's windows from outside through the Win32 API and MSAA, inside the same Wine, as a user
// and a screen reader see them. Its commands and answers: tests/e2e/read_back_protocol.md. This
// file holds its command loop and sends each command to the file that answers it.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "accessible_names.h"
#include "clipboard_and_desktop.h"
#include "command_lines.h"
#include "control_commands.h"
#include "json_line.h"
#include "message_boxes.h"
#include "waits.h"
#include "window_reads.h"

namespace kestavo_e2e {

namespace {

DWORD Milliseconds(const std::wstring& text) { return static_cast<DWORD>(_wtoi(text.c_str())); }

JsonObject Answer(const std::vector<std::wstring>& fields) {
    const std::wstring& command = fields[0];
    const std::size_t count = fields.size();
    if (command == L"ready" && count == 2) {
        send_timeout_ms = Milliseconds(fields[1]);
        JsonObject answer;
        return answer.Flag("ok", true);
    }
    if (command == L"wait-box" && count == 2) {
        return WaitBox(Milliseconds(fields[1]));
    }
    if ((command == L"wait-closed" || command == L"wait-active") && count == 3) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(_wtoi64(fields[1].c_str())));
        return command == L"wait-closed" ? WaitClosed(window, Milliseconds(fields[2]))
                                         : WaitActive(window, Milliseconds(fields[2]));
    }
    if (command == L"clipboard" && count == 2) {
        return SetClipboard(fields[1]);
    }
    if (command == L"desktop" && count == 2) {
        return WaitDesktop(Milliseconds(fields[1]));
    }
    if (count < 2) {
        return Refusal(L"unknown command or wrong arguments: " + command);
    }
    HWND window = FindTopLevel(fields[1]);
    if (window == nullptr) {
        return Refusal(L"no window titled " + fields[1]);
    }
    if (command == L"window" && count == 2) {
        return Window(window);
    }
    if (command == L"controls" && count == 2) {
        return Controls(window);
    }
    if (command == L"accessible" && count == 2) {
        return Accessible(window);
    }
    if (command == L"find" && count == 4) {
        return Find(window, fields[2], fields[3]);
    }
    if (command == L"text" && count == 4) {
        return Text(window, fields[2], fields[3]);
    }
    if (command == L"wait-focus" && count == 5) {
        return WaitFocus(window, fields[2], fields[3], Milliseconds(fields[4]));
    }
    return Refusal(L"unknown command or wrong arguments: " + command);
}

}  // namespace

}  // namespace kestavo_e2e

int wmain() {
    // COM is started on each reading's thread (ReadBounded, accessible_names.cpp), the only one
    // that uses it.
    std::wstring line;
    while (kestavo_e2e::ReadCommandLine(line)) {
        // The command's id first; its answer carries it back.
        std::vector<std::wstring> fields = kestavo_e2e::SplitTabs(line);
        const long long id = _wtoi64(fields[0].c_str());
        fields.erase(fields.begin());
        kestavo_e2e::JsonObject answer = fields.empty()
                                             ? kestavo_e2e::Refusal(L"a command without a name")
                                             : kestavo_e2e::Answer(fields);
        kestavo_e2e::WriteLine(answer.Number("id", id).Json());
    }
    return 0;
}
