// Test helper: the Win32 read-back helper (kestavo_e2e_driver.exe), which reads the Windows
// program's windows from outside through the Win32 API and MSAA, inside the same Wine, as a user
// and a screen reader see them. Its commands and answers: tests/e2e/read_back_protocol.md.
#include <windows.h>
// After windows.h: the accessibility interfaces need its types.
#include <oleacc.h>

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// The kind of control each window class stands for (read_back_protocol.md).
struct KindOfClass {
    const wchar_t* window_class;
    const wchar_t* kind;
};
constexpr KindOfClass kKinds[] = {
    {L"Edit", L"edit"}, {L"Button", L"button"}, {L"Static", L"label"}};

bool IsKind(const std::wstring& kind) {
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [&kind](const KindOfClass& entry) { return kind == entry.kind; });
}

// "" for a window of any other class.
std::wstring KindOf(HWND window) {
    const std::wstring name = ClassOf(window);
    for (const KindOfClass& entry : kKinds) {
        if (_wcsicmp(name.c_str(), entry.window_class) == 0) {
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

// What MSAA tells a screen reader of a window's client object. The client object, not the
// frame's: Wine 8 answers neither role nor name for a frame, and the client object of a top-level
// window is named by its caption too.
struct ClientObject {
    HRESULT found = E_FAIL;  // AccessibleObjectFromWindow's result
    std::wstring role = L"<no role>";
    std::wstring name;  // "" for none
};

// Asks the program itself (WM_GETOBJECT, WM_GETTEXT) with no bound: only on a reading's thread.
ClientObject ReadClientObject(HWND window) {
    ClientObject object;
    IAccessible* accessible = nullptr;
    // __uuidof: the import library's IID_IAccessible is no data symbol and would read as code.
    object.found =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible));
    if (FAILED(object.found) || accessible == nullptr) {
        object.found = FAILED(object.found) ? object.found : E_POINTER;
        return object;
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4) {
        object.role = RoleName(role.lVal);
    }
    VariantClear(&role);
    BSTR name = nullptr;
    if (accessible->get_accName(self, &name) == S_OK && name != nullptr) {
        object.name = name;
    }
    SysFreeString(name);
    accessible->Release();
    return object;
}

// One read of a window's client object on a thread of its own, which leaves its result here.
struct Reading {
    HWND window = nullptr;
    HANDLE thread = nullptr;
    ClientObject object;
};

DWORD WINAPI RunReading(void* parameter) {
    auto* reading = static_cast<Reading*>(parameter);
    // An apartment of its own: the object is used on this thread only.
    if (SUCCEEDED(CoInitialize(nullptr))) {
        reading->object = ReadClientObject(reading->window);
        CoUninitialize();
    }
    return 0;
}

// The readings that outlived their bound, by window. MSAA sends its messages to the program with
// no bound of its own, so a busy program would hold the helper: each read runs on a thread of its
// own, waited for up to send_timeout_ms, then left to run. Never ended from outside
// (TerminateThread could leave a lock of COM or of the loader held, and the helper stuck later),
// such a thread touches nothing but its own Reading, which stays allocated until it has ended: the
// next read of that window waits for it again instead of starting another, and one that ends
// unasked is freed by the next read of any window. Never destroyed: at exit a thread may still run.
std::map<HWND, std::unique_ptr<Reading>>& Outlived() {
    static auto* readings = new std::map<HWND, std::unique_ptr<Reading>>;
    return *readings;
}

bool Ended(const Reading& reading) {
    return WaitForSingleObject(reading.thread, 0) == WAIT_OBJECT_0;
}

// What MSAA tells of the window's client object; none when the program did not answer within
// send_timeout_ms.
std::optional<ClientObject> ReadBounded(HWND window) {
    std::map<HWND, std::unique_ptr<Reading>>& outlived = Outlived();
    std::unique_ptr<Reading> reading;
    if (auto earlier = outlived.find(window); earlier != outlived.end()) {
        reading = std::move(earlier->second);
        outlived.erase(earlier);
    }
    for (auto other = outlived.begin(); other != outlived.end();) {
        if (Ended(*other->second)) {
            CloseHandle(other->second->thread);
            other = outlived.erase(other);
        } else {
            ++other;
        }
    }
    if (reading == nullptr) {
        // A window whose thread has not taken a message for seconds would hold the read anyway.
        if (IsHungAppWindow(window) != FALSE) {
            return std::nullopt;
        }
        reading = std::make_unique<Reading>();
        reading->window = window;
        reading->thread = CreateThread(nullptr, 0, RunReading, reading.get(), 0, nullptr);
        if (reading->thread == nullptr) {
            return std::nullopt;
        }
    }
    if (WaitForSingleObject(reading->thread, send_timeout_ms) != WAIT_OBJECT_0) {
        outlived.emplace(window, std::move(reading));
        return std::nullopt;
    }
    CloseHandle(reading->thread);
    return std::move(reading->object);
}

// The accessible names of one top-level window's children, by handle: under 32-bit emulation each
// MSAA read is slow, and a control's name (its own text, or its label's) is set when it is made.
// A new top-level window (the program started again) starts afresh, and a handle no longer among
// the window's children is forgotten before each command reads a name, so that a destroyed control
// is never named from here (the system gives a handle it reuses a new value). Once one read of a
// command has gone unanswered, the command reads no more: the program is busy, and each read would
// wait out its bound again.
class Names {
public:
    // The children of `window`, for the command now answered; names of any others are forgotten.
    std::vector<HWND> ChildrenOf(HWND window) {
        std::vector<HWND> children = Children(window);
        if (window != window_) {
            window_ = window;
            names_.clear();
        }
        for (auto entry = names_.begin(); entry != names_.end();) {
            const bool child =
                std::find(children.begin(), children.end(), entry->first) != children.end();
            entry = child ? std::next(entry) : names_.erase(entry);
        }
        busy_ = false;
        return children;
    }

    // None when the program did not tell it within send_timeout_ms.
    std::optional<std::wstring> Of(HWND control) {
        if (auto known = names_.find(control); known != names_.end()) {
            return known->second;
        }
        if (busy_) {
            return std::nullopt;
        }
        const std::optional<ClientObject> object = ReadBounded(control);
        if (!object || FAILED(object->found)) {
            busy_ = true;
            return std::nullopt;
        }
        names_[control] = object->name;
        return object->name;
    }

private:
    HWND window_ = nullptr;
    std::map<HWND, std::wstring> names_;
    bool busy_ = false;
};

Names names;

std::wstring NotAnswered(HWND control) {
    return L"the program did not answer: no accessible name of a control of class " +
           ClassOf(control) + L" within " + Number(send_timeout_ms) + L" ms";
}

// The one child of a window that has that kind and accessible name, or a refusal's reason.
struct Found {
    HWND control = nullptr;
    std::wstring refusal;
};

Found FindControl(HWND window, const std::wstring& kind, const std::wstring& name) {
    if (!IsKind(kind)) {
        return {nullptr, L"no kind " + kind + L": edit, button or label"};
    }
    std::vector<HWND> matches;
    for (HWND child : names.ChildrenOf(window)) {
        if (KindOf(child) != kind) {
            continue;
        }
        const std::optional<std::wstring> named = names.Of(child);
        if (!named) {
            return {nullptr, NotAnswered(child)};
        }
        if (*named == name) {
            matches.push_back(child);
        }
    }
    if (matches.size() == 1) {
        return {matches.front(), L""};
    }
    const std::wstring quoted = L"\"" + name + L"\"";
    if (matches.empty()) {
        return {nullptr, L"no " + kind + L" named " + quoted};
    }
    return {nullptr, Number(static_cast<long long>(matches.size())) + L" controls of kind " + kind +
                         L" are named " + quoted};
}

// A control's row: kind, name, where it is, whether it shows and has the focus, and its text.
JsonObject Describe(HWND child, HWND focus) {
    const RECT rect = ClientRectOf(child);
    JsonObject row;
    row.Text("kind", KindOf(child))
        .TextOrNull("name", names.Of(child))
        .Text("class", ClassOf(child))
        .Number("left", rect.left)
        .Number("top", rect.top)
        .Number("width", rect.right - rect.left)
        .Number("height", rect.bottom - rect.top)
        .Flag("visible", IsWindowVisible(child) != FALSE)
        .Flag("focused", child == focus);
    AddScreenCentre(row, child, "centre_x", "centre_y");
    return row.TextOrNull("text", TextOf(child));
}

JsonObject Controls(HWND window) {
    HWND focus = FocusOf(window);
    std::vector<JsonObject> rows;
    for (HWND child : names.ChildrenOf(window)) {
        rows.push_back(Describe(child, focus));
    }
    JsonObject answer;
    return answer.Flag("ok", true).Objects("controls", rows);
}

JsonObject Find(HWND window, const std::wstring& kind, const std::wstring& name) {
    const Found found = FindControl(window, kind, name);
    if (found.control == nullptr) {
        return Refusal(found.refusal);
    }
    JsonObject answer = Describe(found.control, FocusOf(window));
    return answer.Flag("ok", true);
}

JsonObject Text(HWND window, const std::wstring& kind, const std::wstring& name) {
    const Found found = FindControl(window, kind, name);
    if (found.control == nullptr) {
        return Refusal(found.refusal);
    }
    const std::optional<std::wstring> text = TextOf(found.control);
    if (!text) {
        return Refusal(L"the program did not answer: no text within " + Number(send_timeout_ms) +
                       L" ms");
    }
    JsonObject answer;
    return answer.Flag("ok", true).Text("text", *text);
}

JsonObject WaitFocus(HWND window, const std::wstring& kind, const std::wstring& name,
                     DWORD timeout) {
    const Found target = FindControl(window, kind, name);
    HWND focus = FocusOf(window);
    const bool found = target.control != nullptr && PollUntil(timeout, [&] {
                           focus = FocusOf(window);
                           return focus == target.control;
                       });
    JsonObject answer =
        found ? JsonObject{}
              : Refusal(target.control != nullptr ? L"the focus is elsewhere" : target.refusal);
    if (found) {
        answer.Flag("ok", true);
    }
    if (focus == nullptr) {
        return answer.Text("focus_kind", L"")
            .Text("focus_name", L"")
            .Number("focus_left", -1)
            .Number("focus_top", -1);
    }
    const RECT rect = ClientRectOf(focus);
    return answer.Text("focus_kind", KindOf(focus))
        .TextOrNull("focus_name", names.Of(focus))
        .Number("focus_left", rect.left)
        .Number("focus_top", rect.top);
}

// Role and name of the window, then of each child it shows, read afresh, as a screen reader is
// told them.
JsonObject Accessible(HWND window) {
    std::vector<HWND> shown{window};
    for (HWND child : Children(window)) {
        if (IsWindowVisible(child) != FALSE) {
            shown.push_back(child);
        }
    }
    std::vector<JsonObject> objects;
    for (HWND each : shown) {
        const std::optional<ClientObject> object = ReadBounded(each);
        if (!object) {
            return Refusal(
                L"the program did not answer: no accessible object of a window of class " +
                ClassOf(each) + L" within " + Number(send_timeout_ms) + L" ms");
        }
        JsonObject row;
        if (FAILED(object->found)) {
            row.Text("role",
                     L"<no object " + Number(static_cast<unsigned long>(object->found)) + L">")
                .Text("name", L"");
        } else {
            row.Text("role", object->role).Text("name", object->name);
        }
        objects.push_back(row);
    }
    JsonObject answer;
    return answer.Flag("ok", true).Objects("objects", objects);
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
        children.push_back(
            row.Text("kind", KindOf(child)).Text("class", name).TextOrNull("text", TextOf(child)));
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

int wmain() {
    // COM is started on each reading's thread (ReadBounded), the only one that uses it.
    std::wstring line;
    while (ReadCommandLine(line)) {
        WriteLine(Answer(SplitTabs(line)).Json());
    }
    return 0;
}
