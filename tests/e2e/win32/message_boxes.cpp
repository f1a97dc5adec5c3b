// Message boxes and activation: waiting for a box, for a window to close, to become active.
#include "message_boxes.h"

#include <windows.h>

#include <string>
#include <vector>

#include "command_lines.h"
#include "json_line.h"
#include "waits.h"
#include "window_reads.h"

namespace kestavo_e2e {

namespace {

// Any message box of the system's dialog class.
BOOL CALLBACK MatchBox(HWND window, LPARAM parameter) {
    if (IsWindowVisible(window) == FALSE || ClassOf(window) != L"#32770") {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(parameter) = window;  // NOLINT(performance-no-int-to-ptr)
    return FALSE;
}

}  // namespace

// Its title, then its shown children (its icon if any, its message, its button) with their kinds,
// classes and texts,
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
        // What the box shows, as a screen reader tells it: a box without an icon may keep its
        // icon's control, hidden or with no icon in it.
        const std::wstring kind = KindOf(child);
        if (IsWindowVisible(child) == FALSE ||
            (kind == L"icon" && SendMessageW(child, STM_GETICON, 0, 0) == 0)) {
            continue;
        }
        const std::wstring name = ClassOf(child);
        if (button == nullptr && _wcsicmp(name.c_str(), L"Button") == 0) {
            button = child;
        }
        JsonObject row;
        children.push_back(
            row.Text("kind", kind).Text("class", name).TextOrNull("text", TextOf(child)));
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
    if (PollUntil(timeout, [&] { return IsActive(window); })) {
        JsonObject answer;
        return answer.Flag("ok", true);
    }
    return Refusal(L"not the foreground window with the focus in it");
}

}  // namespace kestavo_e2e
