// The commands on one titled window and its controls, which find a control by its kind and name.
#include "control_commands.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "accessible_names.h"
#include "command_lines.h"
#include "json_line.h"
#include "waits.h"
#include "window_reads.h"

namespace kestavo_e2e {

namespace {

// Kept from one command to the next, as long as they name the same window.
ControlNames names;

// The class stands in for the name, which is just what could not be read.
std::wstring NotAnswered(HWND control) {
    return L"the program did not answer: no accessible name of a control of class " +
           ClassOf(control) + L" within " + Number(send_timeout_ms) + L" ms";
}

// The one child of a window that has that kind and accessible name, or a refusal's reason.
struct Found {
    // Null exactly when `refusal` holds the reason, so callers test this alone.
    HWND control = nullptr;
    std::wstring refusal;
};

// Succeeds only on a single match. None and several are refused with different reasons, so a
// command never acts on an arbitrary one of two controls that share a name.
Found FindControl(HWND window, const std::wstring& kind, const std::wstring& name) {
    if (!IsKind(kind)) {
        return {nullptr, L"no kind " + kind + L": edit, button or label"};
    }
    std::vector<HWND> matches;
    for (HWND child : names.ChildrenOf(window)) {
        // The kind is compared first, so the slow name read is spent only on controls that could
        // match.
        if (KindOf(child) != kind) {
            continue;
        }
        const std::optional<std::wstring> named = names.Of(child);
        // One unread name ends the search: that control might be the match or a second one, so
        // neither "none" nor "exactly one" could be claimed.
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
    // Both callers have gone through names.ChildrenOf for this window earlier in the same command,
    // which readies the cache that names.Of reads here. A name or text that was not told becomes
    // null in the row instead of failing the whole answer.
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

}  // namespace

// The position is in screen coordinates and the size is the difference of the edges: left 100 and
// right 420 give width 320.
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
        .Number("face", static_cast<long long>(GetSysColor(COLOR_3DFACE)))
        .Flag("enabled", IsWindowEnabled(window) != FALSE)
        .Flag("active", IsActive(window));
}

JsonObject Controls(HWND window) {
    // Read once before the rows, so that all are compared with the same focus and no two can be
    // marked focused if it moves meanwhile.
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
    // The row itself is the answer, with "ok" added to it, so its fields are those of a row of
    // Controls.
    JsonObject answer = Describe(found.control, FocusOf(window));
    return answer.Flag("ok", true);
}

JsonObject Text(HWND window, const std::wstring& kind, const std::wstring& name) {
    const Found found = FindControl(window, kind, name);
    if (found.control == nullptr) {
        return Refusal(found.refusal);
    }
    const std::optional<std::wstring> text = TextOf(found.control);
    // Empty text is a good answer, "text": "". Only text that could not be read is refused.
    if (!text) {
        return Refusal(L"the program did not answer: no text within " + Number(send_timeout_ms) +
                       L" ms");
    }
    JsonObject answer;
    return answer.Flag("ok", true).Text("text", *text);
}

JsonObject WaitFocus(HWND window, const std::wstring& kind, const std::wstring& name,
                     DWORD timeout) {
    // The control is looked up once, before the wait: one that is missing now is refused at once,
    // not waited for.
    const Found target = FindControl(window, kind, name);
    // Read here too, because a missing target skips the poll, and the answer still tells where the
    // focus is. Otherwise each poll refreshes it, so the answer reports the last focus seen, not
    // the one at the start.
    HWND focus = FocusOf(window);
    const bool found = target.control != nullptr && PollUntil(timeout, [&] {
                           focus = FocusOf(window);
                           return focus == target.control;
                       });
    // A refusal is built first and then gets the focus fields below like a success, so a failed
    // wait shows which control had the focus instead.
    JsonObject answer =
        found ? JsonObject{}
              : Refusal(target.control != nullptr ? L"the focus is elsewhere" : target.refusal);
    if (found) {
        answer.Flag("ok", true);
    }
    // Without a focus the same four fields are still written, with empty texts and -1, so the
    // answer keeps one shape.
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

}  // namespace kestavo_e2e
