// The main window's keyboard rules: Tab order, where the focus goes when the window gets it, and
// the window's own keys. Both front ends carry out these answers; neither decides them.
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

// What Tab or Shift+Tab does: the control the focus moves to (NextInTabOrder; empty when it stays
// where it is), and whether that control's whole text is then selected (its row's
// selects_all_on_tab), whatever part of it was selected before.
struct FocusMove {
    std::string_view to;
    bool select_all = false;
};
FocusMove MoveFocusByTab(const WindowDescription& window, const VisibilityQuery& is_visible,
                         std::string_view current, bool forward);

// The window's memory of its focused control. Whenever the window itself gets the focus (first
// activation, and every activation after), the focus goes on to the control that had it when the
// window was last deactivated, if that is still one of its controls (even hidden or disabled
// since); otherwise to InitialFocus.
class FocusMemory {
public:
    // `focused` has the focus now: told at least when the window is deactivated (or disabled by
    // a message box), and may be told whenever a control gets the focus, since the last control
    // told before the window gets the focus back is the one that had it. A name that is no
    // control of the window (the focus already elsewhere) keeps what was remembered.
    void Remember(const WindowDescription& window, std::string_view focused);
    // The control to give the focus to now that the window has it.
    [[nodiscard]] std::string_view FocusOnActivation(const WindowDescription& window,
                                                     const VisibilityQuery& is_visible) const;

private:
    std::string_view remembered_;  // a row's name, so it lives as long as the description
};

enum class Key { Tab, Escape, Enter, F1, Other };

// A key press as a front end reports it: the key and the modifier keys held with it.
struct KeyPress {
    Key key = Key::Other;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

enum class KeyAction { PassToControl, FocusNext, FocusPrevious, CloseWindow, ClickDefaultButton };

// What the window does with a key, before the focused control sees it. No control claims a key
// for itself: only a multi-line edit box would, and a description holds one-line boxes alone, so
// the window's answer stands for every key. As in the system's dialog boxes, Shift turns Tab
// around and Ctrl changes nothing (Ctrl+Tab moves the focus like Tab), while every combination
// with Alt belongs to the system (Alt+F4, Alt+Tab). Enter clicks the window's default button, or
// moves the focus where the window says so, and otherwise passes to the control; a button that
// gets Enter this way ignores it, so Enter never clicks a button but the default one (and this
// window has none). The front ends turn their toolkit's own Enter handling off to keep it so.
KeyAction WindowKeyAction(const WindowDescription& window, const KeyPress& press);

}  // namespace kestavo
