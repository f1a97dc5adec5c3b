// The main window's keyboard rules: Tab order, first focus, and the window's own keys.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "app/window_description.h"

namespace kestavo {

// Tells whether the named control is visible now (hidden controls leave the Tab order).
using VisibilityQuery = std::function<bool(std::string_view control)>;

// The controls that Tab visits, in order: visible, enabled and focus-taking ones, by tab position,
// among equal positions the later row of the description first.
std::vector<std::string_view> TabOrder(const WindowDescription& window,
                                       const VisibilityQuery& is_visible);

// The control that Tab (forward) or Shift+Tab (backward) moves the focus to from `current`,
// wrapping around; the first (or last) of the order when `current` is not in it. Empty when the
// order is empty.
std::string_view NextInTabOrder(const WindowDescription& window, const VisibilityQuery& is_visible,
                                std::string_view current, bool forward);

// Where the focus goes when the window gets it with no remembered control: the first of TabOrder.
std::string_view InitialFocus(const WindowDescription& window, const VisibilityQuery& is_visible);

enum class Key { Tab, Escape, Enter, F1, Other };

// A key press as a front end reports it: the key and the modifier keys held with it.
struct KeyPress {
    Key key = Key::Other;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

enum class KeyAction { PassToControl, FocusNext, FocusPrevious, CloseWindow };

// What the window does with a key that the focused control does not claim, before the control
// sees it. As in the system's dialog boxes, Shift turns Tab around and Ctrl changes nothing
// (Ctrl+Tab moves the focus like Tab), while every combination with Alt belongs to the system
// (Alt+F4, Alt+Tab).
KeyAction WindowKeyAction(const WindowDescription& window, const KeyPress& press);

}  // namespace kestavo
