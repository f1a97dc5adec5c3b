// Test driver: looks at the program's windows from outside through the Win32 API, as a user would
// see them, and prints what it finds as lines, fields separated by tabs, styles by name. Waits are
// bounded polls.
//
//   wait-gone TITLE TIMEOUT_MS     no visible top-level window of that title is left
//   wait-box TIMEOUT_MS            a message box appears; prints its handle, its title, then its
//                                  children's texts, one a line
//   wait-closed HANDLE TIMEOUT_MS  that window is gone or hidden; if not, where it is and
//                                  whether its thread answers
//   window TITLE                   left top width height styles enabled|disabled
//   controls TITLE                 per child: left top width height class visible|hidden
//                                  focused|- styles screen-centre text (client coordinates)
//   wait-focus TITLE LEFT TOP TIMEOUT_MS   the child at that client position gets the focus;
//                                  prints the client left and top of the child that has it
//   text TITLE LEFT TOP            the text of the child at that client position
//   centre TITLE button            screen point of the window's first button, for clicking
//   accessible TITLE               what a screen reader is told through MSAA: role and name of
//                                  the window, then of each visible child (z-order)
#include <windows.h>
// After windows.h: the accessibility interfaces need its types.
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>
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

HWND FindTopLevel(const wchar_t* title) {
    FindRequest request{title, nullptr};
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

std::wstring Number(long long value) { return std::to_wstring(value); }

struct StyleName {
    LONG_PTR bits;
    const wchar_t* name;
};

// The names of the bits set in `style` among `names`; a name stands for all of its bits.
std::wstring Names(LONG_PTR style, std::initializer_list<StyleName> names) {
    std::wstring text;
    for (const StyleName& entry : names) {
        if ((style & entry.bits) == entry.bits) {
            text += (text.empty() ? L"" : L" ") + std::wstring(entry.name);
        }
    }
    return text;
}

std::wstring Join(const std::wstring& first, const std::wstring& second) {
    return first.empty() || second.empty() ? first + second : first + L" " + second;
}

// A top-level window's frame and title-bar parts.
std::wstring WindowStyles(HWND window) {
    return Join(Names(GetWindowLongPtrW(window, GWL_STYLE), {{WS_CAPTION, L"caption"},
                                                             {WS_SYSMENU, L"sysmenu"},
                                                             {WS_MINIMIZEBOX, L"minimizebox"},
                                                             {WS_MAXIMIZEBOX, L"maximizebox"},
                                                             {WS_THICKFRAME, L"resizable"}}),
                Names(GetWindowLongPtrW(window, GWL_EXSTYLE), {{WS_EX_APPWINDOW, L"appwindow"}}));
}

// A control's styles, named as its class reads them.
std::wstring ControlStyles(HWND child, const std::wstring& window_class) {
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    const std::wstring edges =
        Names(GetWindowLongPtrW(child, GWL_EXSTYLE),
              {{WS_EX_CLIENTEDGE, L"clientedge"}, {WS_EX_STATICEDGE, L"staticedge"}});
    if (_wcsicmp(window_class.c_str(), L"Edit") == 0) {
        return Join(Names(style, {{ES_AUTOHSCROLL, L"autohscroll"},
                                  {ES_MULTILINE, L"multiline"},
                                  {ES_NOHIDESEL, L"nohidesel"}}),
                    edges);
    }
    if (_wcsicmp(window_class.c_str(), L"Button") == 0) {
        const LONG_PTR type = style & BS_TYPEMASK;
        const std::wstring kind = type == BS_PUSHBUTTON      ? L"pushbutton"
                                  : type == BS_DEFPUSHBUTTON ? L"defpushbutton"
                                                             : L"buttontype" + Number(type);
        return Join(Join(kind, Names(style, {{BS_MULTILINE, L"multiline"}})), edges);
    }
    if (_wcsicmp(window_class.c_str(), L"Static") == 0) {
        const LONG_PTR type = style & SS_TYPEMASK;
        const std::wstring kind =
            type == SS_LEFTNOWORDWRAP ? L"leftnowordwrap" : L"statictype" + Number(type);
        return Join(Join(kind, Names(style, {{SS_CENTERIMAGE, L"centerimage"}})), edges);
    }
    return edges;
}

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

std::wstring ScreenCentre(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    return Number((rect.left + rect.right) / 2) + L" " + Number((rect.top + rect.bottom) / 2);
}

int Controls(HWND window) {
    HWND focus = FocusOf(window);
    for (HWND child : Children(window)) {
        const RECT rect = ClientRectOf(child);
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        Print(Number(rect.left) + L"\t" + Number(rect.top) + L"\t" +
              Number(rect.right - rect.left) + L"\t" + Number(rect.bottom - rect.top) + L"\t" +
              name + L"\t" + (IsWindowVisible(child) != FALSE ? L"visible" : L"hidden") + L"\t" +
              (child == focus ? L"focused" : L"-") + L"\t" + ControlStyles(child, name) + L"\t" +
              ScreenCentre(child) + L"\t" + TextOf(child));
    }
    return 0;
}

int Window(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    Print(Number(rect.left) + L"\t" + Number(rect.top) + L"\t" + Number(rect.right - rect.left) +
          L"\t" + Number(rect.bottom - rect.top) + L"\t" + WindowStyles(window) + L"\t" +
          (IsWindowEnabled(window) != FALSE ? L"enabled" : L"disabled"));
    return 0;
}

// Any message box of the system's dialog class.
BOOL CALLBACK MatchBox(HWND window, LPARAM parameter) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (IsWindowVisible(window) == FALSE || std::wcscmp(name, L"#32770") != 0) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(parameter) = window;  // NOLINT(performance-no-int-to-ptr)
    return FALSE;
}

// Its title, then the texts of its children: its icon, its message, its buttons.
int WaitBox(DWORD timeout) {
    HWND box = nullptr;
    if (!PollUntil(timeout, [&] {
            EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&box));
            return box != nullptr;
        })) {
        Print(L"no box");
        return 1;
    }
    std::wstring texts = Number(reinterpret_cast<LONG_PTR>(box)) + L"\n" + TextOf(box);
    for (HWND child : Children(box)) {
        texts += L"\n" + TextOf(child);
    }
    Print(texts);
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

// Role and name of a window's client object, as the system's accessibility library tells a screen
// reader. The client object, not the frame's: Wine 8 answers neither role nor name for a frame,
// and the client object of a top-level window is named by its caption too.
std::wstring AccessibleLine(HWND window) {
    IAccessible* accessible = nullptr;
    // __uuidof: the import library's IID_IAccessible is no data symbol and would read as code.
    const HRESULT found =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible));
    if (FAILED(found) || accessible == nullptr) {
        return L"<no object " + Number(static_cast<unsigned long>(found)) + L">\t";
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
    line += L"\t";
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
    if (command == L"wait-box") {
        return WaitBox(static_cast<DWORD>(_wtoi(argv[2])));
    }
    if (command == L"wait-closed" && argc == 4) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(_wtoi64(argv[2])));
        if (PollUntil(static_cast<DWORD>(_wtoi(argv[3])), [&] {
                return IsWindow(window) == FALSE || IsWindowVisible(window) == FALSE;
            })) {
            return 0;
        }
        // Still shown: where, and whether its thread still answers, tells a stray click from a
        // program that hangs.
        RECT rect{};
        GetWindowRect(window, &rect);
        Print(L"still shown at " + Number(rect.left) + L" " + Number(rect.top) + L" " +
              Number(rect.right - rect.left) + L"x" + Number(rect.bottom - rect.top) +
              (IsHungAppWindow(window) != FALSE ? L", not answering" : L", answering"));
        return 1;
    }
    if (command == L"wait-gone" && argc == 4) {
        const auto timeout = static_cast<DWORD>(_wtoi(argv[3]));
        if (!PollUntil(timeout, [&] { return FindTopLevel(title) == nullptr; })) {
            Print(std::wstring(L"still open: ") + title);
            return 1;
        }
        return 0;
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
    if (command == L"wait-focus" && argc == 6) {
        HWND child = ChildAt(window, _wtol(argv[3]), _wtol(argv[4]));
        HWND focus = nullptr;
        const bool found = PollUntil(static_cast<DWORD>(_wtoi(argv[5])), [&] {
            focus = FocusOf(window);
            return child != nullptr && focus == child;
        });
        const RECT rect = focus != nullptr ? ClientRectOf(focus) : RECT{-1, -1, -1, -1};
        Print(Number(rect.left) + L" " + Number(rect.top));
        return found ? 0 : 1;
    }
    if (command == L"centre" && argc == 4 && std::wstring(argv[3]) == L"button") {
        HWND button = FirstButton(window);
        if (button == nullptr) {
            Print(L"no button");
            return 1;
        }
        Print(ScreenCentre(button));
        return 0;
    }
    if (command == L"text" && argc == 5) {
        HWND child = ChildAt(window, _wtol(argv[3]), _wtol(argv[4]));
        if (child == nullptr) {
            Print(L"no child at that position");
            return 1;
        }
        Print(TextOf(child));
        return 0;
    }
    return Usage();
}
