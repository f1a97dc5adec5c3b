// Finding the program's windows and reading them through the Win32 API: their children, classes,
// kinds, places, styles, texts and focus. A question the window's own thread must answer (its
// text) is bounded by send_timeout_ms.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "json_line.h"

namespace kestavo_e2e {

// The visible top-level window of that title; null for none.
HWND FindTopLevel(const std::wstring& title);

// A window's child windows, in the system's order.
std::vector<HWND> Children(HWND parent);

// Where a child stands, relative to its parent's client area.
RECT ClientRectOf(HWND child);

// None while the window's thread is too busy to answer, as a program taking in a long paste may be.
std::optional<std::wstring> TextOf(HWND window);

std::wstring ClassOf(HWND window);

// Whether `kind` is one of the kinds of control: edit, button or label.
bool IsKind(const std::wstring& kind);

// The kind of control the window's class stands for; "" for a window of any other class.
std::wstring KindOf(HWND window);

// The window that has the focus on `window`'s thread; null for none.
HWND FocusOf(HWND window);

// Whether the window is the foreground window with its activation done: the focus is in it. In
// between, a click could be undone by the activation's own move of the focus.
bool IsActive(HWND window);

// A top-level window's frame and title-bar parts.
std::vector<std::wstring> WindowStyles(HWND window);

// The child's centre on the screen, where a click goes, as the fields x_name and y_name.
void AddScreenCentre(JsonObject& answer, HWND child, const char* x_name, const char* y_name);

}  // namespace kestavo_e2e
