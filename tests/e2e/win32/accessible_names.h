// What MSAA tells a screen reader of the program's windows (their roles and accessible names),
// each read bounded by send_timeout_ms so that a busy program does not hold the helper, and the
// cache of the controls' names.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json_line.h"

namespace kestavo_e2e {

// The accessible names of one top-level window's children, by handle: under 32-bit emulation each
// MSAA read is slow, and a control's name (its own text, or its label's) is set when it is made.
// A new top-level window (the program started again) starts afresh, and a handle no longer among
// the window's children is forgotten before each command reads a name, so that a destroyed control
// is never named from here (the system gives a handle it reuses a new value). Once one read of a
// command has gone unanswered, the command reads no more: the program is busy, and each read would
// wait out its bound again.
class ControlNames {
public:
    // The children of `window`, for the command now answered; names of any others are forgotten.
    std::vector<HWND> ChildrenOf(HWND window);

    // None when the program did not tell it within send_timeout_ms.
    std::optional<std::wstring> Of(HWND control);

private:
    HWND window_ = nullptr;
    std::map<HWND, std::wstring> names_;
    bool busy_ = false;
};

// Role and name of the window, then of each child it shows, read afresh, as a screen reader is
// told them.
JsonObject Accessible(HWND window);

}  // namespace kestavo_e2e
