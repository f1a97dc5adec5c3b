// Finding the program's windows and reading them through the Win32 API.
#include "window_reads.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "json_line.h"
#include "waits.h"

namespace kestavo_e2e {

namespace {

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

// The kind of control each window class and type of style stands for (read_back_protocol.md), as
// the system's accessibility tells the roles apart: a Button window that is a check box is no push
// button, a Static window showing an icon no label.
struct KindOfClass {
    const wchar_t* window_class;
    LONG_PTR type_mask;
    LONG_PTR type;
    const wchar_t* kind;
};
constexpr KindOfClass kKinds[] = {{L"Edit", 0, 0, L"edit"},
                                  {L"Button", BS_TYPEMASK, BS_PUSHBUTTON, L"button"},
                                  {L"Button", BS_TYPEMASK, BS_DEFPUSHBUTTON, L"button"},
                                  {L"Static", SS_TYPEMASK, SS_ICON, L"icon"},
                                  {L"Static", 0, 0, L"label"}};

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

}  // namespace

HWND FindTopLevel(const std::wstring& title) {
    FindRequest request{title.c_str(), nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&request));
    return request.found;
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

bool IsKind(const std::wstring& kind) {
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [&kind](const KindOfClass& entry) { return kind == entry.kind; });
}

std::wstring KindOf(HWND window) {
    const std::wstring name = ClassOf(window);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    for (const KindOfClass& entry : kKinds) {
        if (_wcsicmp(name.c_str(), entry.window_class) == 0 &&
            (style & entry.type_mask) == entry.type) {
            return entry.kind;
        }
    }
    return L"";
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) == FALSE) {
        return nullptr;
    }
    return info.hwndFocus;
}

bool IsActive(HWND window) {
    HWND focus = FocusOf(window);
    return GetForegroundWindow() == window && focus != nullptr &&
           (focus == window || IsChild(window, focus) != FALSE);
}

std::vector<std::wstring> WindowStyles(HWND window) {
    std::vector<std::wstring> names;
    AddNames(GetWindowLongPtrW(window, GWL_STYLE),
             {{WS_CAPTION, L"caption"},
              {WS_SYSMENU, L"sysmenu"},
              {WS_MINIMIZEBOX, L"minimizebox"},
              {WS_MAXIMIZEBOX, L"maximizebox"},
              {WS_THICKFRAME, L"resizable"}},
             names);
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    AddNames(extended, {{WS_EX_TOPMOST, L"topmost"}}, names);
    // The system's rule for a taskbar button: a window of its own, not a tool window, or one that
    // asks for the button.
    const bool own = GetWindow(window, GW_OWNER) == nullptr && (extended & WS_EX_TOOLWINDOW) == 0;
    if (own || (extended & WS_EX_APPWINDOW) != 0) {
        names.emplace_back(L"taskbar");
    }
    return names;
}

void AddScreenCentre(JsonObject& answer, HWND child, const char* x_name, const char* y_name) {
    RECT rect{};
    GetWindowRect(child, &rect);
    answer.Number(x_name, (rect.left + rect.right) / 2)
        .Number(y_name, (rect.top + rect.bottom) / 2);
}

}  // namespace kestavo_e2e
