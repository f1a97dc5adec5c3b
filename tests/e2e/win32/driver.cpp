// Test helper: looks at the program's windows from outside through the Win32 API, as a user would
// see them. One process per run: it reads one command a line on standard input, arguments
// separated by tabs, and answers each with one JSON object on one line of standard output.
// Every answer has "ok"; a refusal has "reason" too. Waits are bounded polls.
//
//   ready SEND_MS                  {}: the helper runs; a control that has not answered a
//                                  question within SEND_MS is taken as too busy to answer
//   window TITLE                   left, top, width, height, styles, enabled
//   controls TITLE                 controls: per child left, top, width, height (client
//                                  coordinates), class, visible, focused, centre_x, centre_y
//                                  (on screen), text (null: the control did not answer)
//   text TITLE LEFT TOP            text of the child at that client position
//   wait-focus TITLE LEFT TOP MS   the child at that client position gets the focus; either way
//                                  focus_left and focus_top of the child that has it (-1: none)
//   wait-box MS                    a message box is shown: handle, active (it became the
//                                  foreground window within MS); once active, title, children
//                                  (class and text each; a text is null where the window did
//                                  not answer), button_x and button_y (its first button
//                                  on screen)
//   wait-closed HANDLE MS          that window is gone or hidden; if not, where it is and whether
//                                  its thread still answers
//   wait-active HANDLE MS          that window is the foreground window, the one that takes input
//   accessible TITLE               objects: role and name of the window, then of each visible
//                                  child (z-order), as a screen reader is told through MSAA
//   clipboard PATH                 {}: the UTF-8 text of that file is on the clipboard
//   desktop MS                     {}: Wine's desktop process has given the desktop its display
//                                  within MS (see WaitDesktop)
#include <windows.h>
// After windows.h: the accessibility interfaces need its types.
#include <oleacc.h>

#include <cwchar>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "json_line.h"

namespace {

using kestavo_e2e::JsonObject;

// Set by the run's first command, from the run's time scale.
UINT send_timeout_ms = 2000;
constexpr DWORD kPollMs = 50;

void WriteLine(const std::string& line) {
    const std::string bytes = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

JsonObject Refusal(const std::wstring& reason) {
    JsonObject answer;
    answer.Flag("ok", false).Text("reason", reason);
    return answer;
}

// One line of standard input without its line end, as UTF-16; false at the end of the input.
bool ReadCommandLine(std::wstring& line) {
    std::string bytes;
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) != FALSE &&
           read == 1) {
        if (byte == '\n') {
            break;
        }
        bytes += byte;
    }
    if (read != 1 && bytes.empty()) {
        return false;
    }
    if (!bytes.empty() && bytes.back() == '\r') {
        bytes.pop_back();
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    line.assign(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), line.data(),
                        size);
    return true;
}

std::vector<std::wstring> SplitTabs(const std::wstring& line) {
    std::vector<std::wstring> fields;
    std::wstring::size_type start = 0;
    for (;;) {
        const std::wstring::size_type tab = line.find(L'\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::wstring::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

struct FindRequest {
    const wchar_t* title = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM parameter) {
    auto* request = reinterpret_cast<FindRequest*>(parameter);  // NOLINT(performance-no-int-to-ptr)
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (IsWindowVisible(window) == FALSE || std::wcscmp(title, request->title) != 0) {
        return TRUE;
    }
    request->found = window;
    return FALSE;
}

HWND FindTopLevel(const std::wstring& title) {
    FindRequest request{title.c_str(), nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&request));
    return request.found;
}

template <typename Condition>
bool PollUntil(DWORD timeout_ms, Condition condition) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= end) {
            return false;
        }
        Sleep(kPollMs);
    }
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

RECT ClientRectOf(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

HWND ChildAt(HWND parent, long left, long top) {
    for (HWND child : Children(parent)) {
        const RECT rect = ClientRectOf(child);
        if (rect.left == left && rect.top == top) {
            return child;
        }
    }
    return nullptr;
}

// None while the window's thread is too busy to answer, as a program taking in a long paste may be.
std::optional<std::wstring> TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, send_timeout_ms,
                            &length) == 0) {
        return std::nullopt;
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                            SMTO_ABORTIFHUNG, send_timeout_ms, &copied) == 0) {
        return std::nullopt;
    }
    text.resize(copied);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) == FALSE) {
        return nullptr;
    }
    return info.hwndFocus;
}

std::wstring Number(long long value) { return std::to_wstring(value); }

struct StyleName {
    LONG_PTR bits;
    const wchar_t* name;
};

// The names of the bits set in `style` among `names`, added to `out`; a name stands for all of
// its bits.
void AddNames(LONG_PTR style, std::initializer_list<StyleName> names,
              std::vector<std::wstring>& out) {
    for (const StyleName& entry : names) {
        if ((style & entry.bits) == entry.bits) {
            out.emplace_back(entry.name);
        }
    }
}

// A top-level window's frame and title-bar parts.
std::vector<std::wstring> WindowStyles(HWND window) {
    std::vector<std::wstring> names;
    AddNames(GetWindowLongPtrW(window, GWL_STYLE),
             {{WS_CAPTION, L"caption"},
              {WS_SYSMENU, L"sysmenu"},
              {WS_MINIMIZEBOX, L"minimizebox"},
              {WS_MAXIMIZEBOX, L"maximizebox"},
              {WS_THICKFRAME, L"resizable"}},
             names);
    AddNames(GetWindowLongPtrW(window, GWL_EXSTYLE), {{WS_EX_APPWINDOW, L"appwindow"}}, names);
    return names;
}

void AddScreenCentre(JsonObject& answer, HWND child, const char* x_name, const char* y_name) {
    RECT rect{};
    GetWindowRect(child, &rect);
    answer.Number(x_name, (rect.left + rect.right) / 2)
        .Number(y_name, (rect.top + rect.bottom) / 2);
}

JsonObject Controls(HWND window) {
    HWND focus = FocusOf(window);
    std::vector<JsonObject> rows;
    for (HWND child : Children(window)) {
        const RECT rect = ClientRectOf(child);
        const std::wstring name = ClassOf(child);
        JsonObject row;
        row.Number("left", rect.left)
            .Number("top", rect.top)
            .Number("width", rect.right - rect.left)
            .Number("height", rect.bottom - rect.top)
            .Text("class", name)
            .Flag("visible", IsWindowVisible(child) != FALSE)
            .Flag("focused", child == focus);
        AddScreenCentre(row, child, "centre_x", "centre_y");
        rows.push_back(row.TextOrNull("text", TextOf(child)));
    }
    JsonObject answer;
    return answer.Flag("ok", true).Objects("controls", rows);
}

JsonObject Window(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    JsonObject answer;
    return answer.Flag("ok", true)
        .Number("left", rect.left)
        .Number("top", rect.top)
        .Number("width", rect.right - rect.left)
        .Number("height", rect.bottom - rect.top)
        .Texts("styles", WindowStyles(window))
        .Flag("enabled", IsWindowEnabled(window) != FALSE);
}

// Any message box of the system's dialog class.
BOOL CALLBACK MatchBox(HWND window, LPARAM parameter) {
    if (IsWindowVisible(window) == FALSE || ClassOf(window) != L"#32770") {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(parameter) = window;  // NOLINT(performance-no-int-to-ptr)
    return FALSE;
}

// Its title, then its children (its icon, its message, its button) with their classes and texts,
// read once it is active: a box found visible may not be laid out yet.
JsonObject WaitBox(DWORD timeout) {
    const ULONGLONG end = GetTickCount64() + timeout;
    HWND box = nullptr;
    if (!PollUntil(timeout, [&] {
            EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&box));
            return box != nullptr;
        })) {
        return Refusal(L"no box");
    }
    const ULONGLONG now = GetTickCount64();
    const bool active = PollUntil(now < end ? static_cast<DWORD>(end - now) : 0,
                                  [&] { return GetForegroundWindow() == box; });
    JsonObject answer;
    answer.Flag("ok", true)
        .Number("handle", reinterpret_cast<LONG_PTR>(box))
        .Flag("active", active);
    if (!active) {
        return answer;
    }
    answer.TextOrNull("title", TextOf(box));
    std::vector<JsonObject> children;
    HWND button = nullptr;
    for (HWND child : Children(box)) {
        const std::wstring name = ClassOf(child);
        if (button == nullptr && _wcsicmp(name.c_str(), L"Button") == 0) {
            button = child;
        }
        JsonObject row;
        children.push_back(row.Text("class", name).TextOrNull("text", TextOf(child)));
    }
    answer.Objects("children", children);
    if (button != nullptr) {
        AddScreenCentre(answer, button, "button_x", "button_y");
    }
    return answer;
}

JsonObject WaitClosed(HWND window, DWORD timeout) {
    if (PollUntil(timeout,
                  [&] { return IsWindow(window) == FALSE || IsWindowVisible(window) == FALSE; })) {
        JsonObject answer;
        return answer.Flag("ok", true);
    }
    // Still shown: where, and whether its thread still answers, tells a stray click from a
    // program that hangs.
    RECT rect{};
    GetWindowRect(window, &rect);
    return Refusal(L"still shown at " + Number(rect.left) + L" " + Number(rect.top) + L" " +
                   Number(rect.right - rect.left) + L"x" + Number(rect.bottom - rect.top) +
                   (IsHungAppWindow(window) != FALSE ? L", not answering" : L", answering"));
}

JsonObject WaitActive(HWND window, DWORD timeout) {
    if (PollUntil(timeout, [&] { return GetForegroundWindow() == window; })) {
        JsonObject answer;
        return answer.Flag("ok", true);
    }
    return Refusal(L"not the foreground window");
}

JsonObject WaitFocus(HWND window, long left, long top, DWORD timeout) {
    HWND child = ChildAt(window, left, top);
    HWND focus = nullptr;
    const bool found = PollUntil(timeout, [&] {
        focus = FocusOf(window);
        return child != nullptr && focus == child;
    });
    const RECT rect = focus != nullptr ? ClientRectOf(focus) : RECT{-1, -1, -1, -1};
    JsonObject answer = found ? JsonObject{} : Refusal(L"the focus is elsewhere");
    if (found) {
        answer.Flag("ok", true);
    }
    return answer.Number("focus_left", rect.left).Number("focus_top", rect.top);
}

JsonObject Text(HWND window, long left, long top) {
    HWND child = ChildAt(window, left, top);
    if (child == nullptr) {
        return Refusal(L"no child at " + Number(left) + L"," + Number(top));
    }
    const std::optional<std::wstring> text = TextOf(child);
    if (!text) {
        return Refusal(L"the program did not answer");
    }
    JsonObject answer;
    return answer.Flag("ok", true).Text("text", *text);
}

// MSAA roles by the names the checks use; any other role is its number.
std::wstring RoleName(long role) {
    switch (role) {
        case ROLE_SYSTEM_CLIENT:
            return L"client";
        case ROLE_SYSTEM_STATICTEXT:
            return L"label";
        case ROLE_SYSTEM_TEXT:
            return L"edit";
        case ROLE_SYSTEM_PUSHBUTTON:
            return L"button";
        default:
            return L"role " + std::to_wstring(role);
    }
}

// Role and name of a window's client object, as the system's accessibility library tells a screen
// reader. The client object, not the frame's: Wine 8 answers neither role nor name for a frame,
// and the client object of a top-level window is named by its caption too.
JsonObject AccessibleObject(HWND window) {
    JsonObject object;
    IAccessible* accessible = nullptr;
    // __uuidof: the import library's IID_IAccessible is no data symbol and would read as code.
    const HRESULT found =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible));
    if (FAILED(found) || accessible == nullptr) {
        return object
            .Text("role", L"<no object " + Number(static_cast<unsigned long>(found)) + L">")
            .Text("name", L"");
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    std::wstring role_name = L"<no role>";
    if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4) {
        role_name = RoleName(role.lVal);
    }
    VariantClear(&role);
    BSTR name = nullptr;
    const HRESULT named = accessible->get_accName(self, &name);
    object.Text("role", role_name).Text("name", named == S_OK && name != nullptr ? name : L"");
    SysFreeString(name);
    accessible->Release();
    return object;
}

JsonObject Accessible(HWND window) {
    std::vector<JsonObject> objects{AccessibleObject(window)};
    for (HWND child : Children(window)) {
        if (IsWindowVisible(child) != FALSE) {
            objects.push_back(AccessibleObject(child));
        }
    }
    JsonObject answer;
    return answer.Flag("ok", true).Objects("objects", objects);
}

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
    if (command == L"text" && count == 4) {
        return Text(window, _wtol(fields[2].c_str()), _wtol(fields[3].c_str()));
    }
    if (command == L"wait-focus" && count == 5) {
        return WaitFocus(window, _wtol(fields[2].c_str()), _wtol(fields[3].c_str()),
                         Milliseconds(fields[4]));
    }
    return Refusal(L"unknown command or wrong arguments: " + command);
}

}  // namespace

int wmain() {
    // Once for the process: the accessibility objects are COM objects.
    if (FAILED(CoInitialize(nullptr))) {
        WriteLine(Refusal(L"cannot start COM").Json());
        return 1;
    }
    std::wstring line;
    while (ReadCommandLine(line)) {
        WriteLine(Answer(SplitTabs(line)).Json());
    }
    CoUninitialize();
    return 0;
}
