// Test driver: looks at the program's windows from outside through the Win32 API, as a user would
// see them, and prints what it finds as lines. Waits are bounded polls.
//
//   wait-window TITLE [CLASS] TIMEOUT_MS   a visible top-level window appears; prints its handle
//   wait-gone TITLE TIMEOUT_MS             no visible top-level window of that title is left
//   wait-message TITLE TEXT TIMEOUT_MS     a message box of that title shows that text
//   window TITLE                           left top width height style exstyle enabled
//   controls TITLE                         per child: left|top|width|height|class|visible|focused|
//                                          style|exstyle|text (client coordinates)
//   text TITLE LEFT TOP                    the text of the child at that client position
//   wait-text TITLE LEFT TOP MODE TIMEOUT_MS   MODE: empty or filled
//   wait-focus TITLE LEFT TOP TIMEOUT_MS   the child at that client position gets the focus
//   centre TITLE [LEFT TOP | button]       screen point of a child's centre (or of the window's
//                                          first button), for clicking
//   accessible TITLE                       what a screen reader is told through MSAA: role|name of
//                                          the window, then of each visible child (z-order)
#include <windows.h>
// After windows.h: the accessibility interfaces need its types.
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr UINT kSendTimeoutMs = 2000;
constexpr DWORD kPollMs = 50;

void Print(const std::wstring& line) {
    const std::wstring text = line + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

struct FindRequest {
    const wchar_t* title = nullptr;
    const wchar_t* window_class = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM parameter) {
    auto* request = reinterpret_cast<FindRequest*>(parameter);  // NOLINT(performance-no-int-to-ptr)
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (IsWindowVisible(window) == FALSE || std::wcscmp(title, request->title) != 0) {
        return TRUE;
    }
    if (request->window_class != nullptr) {
        wchar_t name[256] = {};
        GetClassNameW(window, name, 256);
        if (std::wcscmp(name, request->window_class) != 0) {
            return TRUE;
        }
    }
    request->found = window;
    return FALSE;
}

HWND FindTopLevel(const wchar_t* title, const wchar_t* window_class = nullptr) {
    FindRequest request{title, window_class, nullptr};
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

std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                            &length) == 0) {
        return L"<no answer>";
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
    text.resize(copied);
    return text;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) == FALSE) {
        return nullptr;
    }
    return info.hwndFocus;
}

std::wstring Hex(LONG_PTR value) {
    wchar_t text[32] = {};
    std::swprintf(text, 32, L"%08lx", static_cast<unsigned long>(value));
    return text;
}

std::wstring Number(long long value) { return std::to_wstring(value); }

int Usage() {
    Print(L"usage: driver COMMAND ARGUMENTS (see the source)");
    return 2;
}

HWND RequireWindow(const wchar_t* title) {
    HWND window = FindTopLevel(title);
    if (window == nullptr) {
        Print(std::wstring(L"no window titled ") + title);
    }
    return window;
}

int Controls(HWND window) {
    HWND focus = FocusOf(window);
    for (HWND child : Children(window)) {
        const RECT rect = ClientRectOf(child);
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        Print(Number(rect.left) + L"|" + Number(rect.top) + L"|" + Number(rect.right - rect.left) +
              L"|" + Number(rect.bottom - rect.top) + L"|" + name + L"|" +
              (IsWindowVisible(child) != FALSE ? L"visible" : L"hidden") + L"|" +
              (child == focus ? L"focused" : L"-") + L"|" +
              Hex(GetWindowLongPtrW(child, GWL_STYLE)) + L"|" +
              Hex(GetWindowLongPtrW(child, GWL_EXSTYLE)) + L"|" + TextOf(child));
    }
    return 0;
}

int Window(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    Print(Number(rect.left) + L" " + Number(rect.top) + L" " + Number(rect.right - rect.left) +
          L" " + Number(rect.bottom - rect.top) + L" " + Hex(GetWindowLongPtrW(window, GWL_STYLE)) +
          L" " + Hex(GetWindowLongPtrW(window, GWL_EXSTYLE)) + L" " +
          (IsWindowEnabled(window) != FALSE ? L"enabled" : L"disabled"));
    return 0;
}

// The texts of a message box's children: its message, its buttons.
std::wstring BoxTexts(HWND box) {
    std::wstring texts;
    for (HWND child : Children(box)) {
        texts += L"[" + TextOf(child) + L"]";
    }
    return texts;
}

int Centre(HWND window, HWND child) {
    if (child == nullptr) {
        Print(L"no such child");
        return 1;
    }
    RECT rect{};
    GetWindowRect(child, &rect);
    Print(Number((rect.left + rect.right) / 2) + L" " + Number((rect.top + rect.bottom) / 2));
    (void)window;
    return 0;
}

HWND FirstButton(HWND window) {
    for (HWND child : Children(window)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (_wcsicmp(name, L"Button") == 0) {
            return child;
        }
    }
    return nullptr;
}

// MSAA roles by the names the checks use; any other role prints as its number.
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

// role|name of a window's client object, as the system's accessibility library tells a screen
// reader. The client object, not the frame's: Wine 8 answers neither role nor name for a frame,
// and the client object of a top-level window is named by its caption too.
std::wstring AccessibleLine(HWND window) {
    IAccessible* accessible = nullptr;
    // __uuidof: the import library's IID_IAccessible is no data symbol and would read as code.
    const HRESULT found =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible));
    if (FAILED(found) || accessible == nullptr) {
        return L"<no object " + Hex(found) + L">|";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    std::wstring line = L"<no role>";
    if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4) {
        line = RoleName(role.lVal);
    }
    VariantClear(&role);
    BSTR name = nullptr;
    const HRESULT named = accessible->get_accName(self, &name);
    line += L"|";
    if (named == S_OK && name != nullptr) {
        line += name;
    }
    SysFreeString(name);
    accessible->Release();
    return line;
}

int Accessible(HWND window) {
    if (FAILED(CoInitialize(nullptr))) {
        Print(L"cannot start COM");
        return 1;
    }
    Print(AccessibleLine(window));
    for (HWND child : Children(window)) {
        if (IsWindowVisible(child) != FALSE) {
            Print(AccessibleLine(child));
        }
    }
    CoUninitialize();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::wstring command = argv[1];
    const wchar_t* title = argv[2];
    if (command == L"wait-window" && argc >= 4) {
        const wchar_t* window_class = argc >= 5 ? argv[3] : nullptr;
        const auto timeout = static_cast<DWORD>(_wtoi(argv[argc - 1]));
        HWND found = nullptr;
        if (!PollUntil(timeout,
                       [&] { return (found = FindTopLevel(title, window_class)) != nullptr; })) {
            Print(std::wstring(L"timed out waiting for ") + title);
            return 1;
        }
        Print(Hex(reinterpret_cast<LONG_PTR>(found)));
        return 0;
    }
    if (command == L"wait-gone" && argc == 4) {
        const auto timeout = static_cast<DWORD>(_wtoi(argv[3]));
        if (!PollUntil(timeout, [&] { return FindTopLevel(title) == nullptr; })) {
            Print(std::wstring(L"still open: ") + title);
            return 1;
        }
        return 0;
    }
    if (command == L"wait-message" && argc == 5) {
        const std::wstring text = std::wstring(L"[") + argv[3] + L"]";
        const auto timeout = static_cast<DWORD>(_wtoi(argv[4]));
        std::wstring seen;
        const bool found = PollUntil(timeout, [&] {
            HWND box = FindTopLevel(title, L"#32770");
            seen = box != nullptr ? BoxTexts(box) : L"no box";
            return seen.find(text) != std::wstring::npos;
        });
        Print(seen);
        return found ? 0 : 1;
    }
    HWND window = RequireWindow(title);
    if (window == nullptr) {
        return 1;
    }
    if (command == L"window") {
        return Window(window);
    }
    if (command == L"controls") {
        return Controls(window);
    }
    if (command == L"accessible") {
        return Accessible(window);
    }
    if (command == L"centre") {
        if (argc == 4 && std::wstring(argv[3]) == L"button") {
            return Centre(window, FirstButton(window));
        }
        if (argc == 5) {
            return Centre(window, ChildAt(window, _wtol(argv[3]), _wtol(argv[4])));
        }
        return Usage();
    }
    if (argc < 5) {
        return Usage();
    }
    HWND child = ChildAt(window, _wtol(argv[3]), _wtol(argv[4]));
    if (child == nullptr) {
        Print(L"no child at that position");
        return 1;
    }
    if (command == L"text") {
        Print(TextOf(child));
        return 0;
    }
    if (command == L"wait-text" && argc == 7) {
        const bool want_empty = std::wstring(argv[5]) == L"empty";
        const auto timeout = static_cast<DWORD>(_wtoi(argv[6]));
        std::wstring text;
        const bool done = PollUntil(timeout, [&] {
            text = TextOf(child);
            return text.empty() == want_empty;
        });
        Print(text);
        return done ? 0 : 1;
    }
    if (command == L"wait-focus" && argc == 6) {
        const auto timeout = static_cast<DWORD>(_wtoi(argv[5]));
        HWND focus = nullptr;
        if (!PollUntil(timeout, [&] { return (focus = FocusOf(window)) == child; })) {
            const RECT rect = focus != nullptr ? ClientRectOf(focus) : RECT{};
            Print(L"focus is at " + Number(rect.left) + L" " + Number(rect.top));
            return 1;
        }
        return 0;
    }
    return Usage();
}
