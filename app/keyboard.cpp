// Tab navigation and the window-level keys, as functions of the window description.
#include "app/keyboard.h"

#include <algorithm>

namespace kestavo {

namespace {

// Focus-taking, enabled controls in Tab order, whatever their visibility.
std::vector<std::string_view> Focusable(const WindowDescription& window) {
    // Pointers into the description, so the sort below moves no rows, and the names returned are
    // views that live only as long as the description's own text.
    std::vector<const ControlDescription*> rows;
    for (const ControlDescription& control : window.controls) {
        if (control.enabled && control.takes_focus) {
            rows.push_back(&control);
        }
    }
    // Reversed first, so that a stable sort puts the later row first among equal positions.
    std::ranges::reverse(rows);
    // In the main window all positions are 0, so the sort keeps the reversed order: result box,
    // draw button, blocked, first and last number boxes, clear button.
    std::ranges::stable_sort(rows, {}, &ControlDescription::tab_position);
    std::vector<std::string_view> names;
    names.reserve(rows.size());
    for (const ControlDescription* row : rows) {
        names.push_back(row->name);
    }
    return names;
}

}  // namespace

// Visibility is asked afresh on each call, so the order follows controls hidden or shown since the
// last one.
std::vector<std::string_view> TabOrder(const WindowDescription& window,
                                       const VisibilityQuery& is_visible) {
    std::vector<std::string_view> order = Focusable(window);
    std::erase_if(order, [&](std::string_view name) { return !is_visible(name); });
    return order;
}

std::string_view NextInTabOrder(const WindowDescription& window, const VisibilityQuery& is_visible,
                                std::string_view current, bool forward) {
    // Walk the full order so that a control hidden while it has the focus still has a place.
    const std::vector<std::string_view> all = Focusable(window);
    const auto count = static_cast<std::ptrdiff_t>(all.size());
    const auto found = std::ranges::find(all, current);
    // An unknown `current` starts just outside the list, so the first step lands on an end: with 6
    // controls, forward goes from -1 to 0 and backward from 6 to 5.
    std::ptrdiff_t index = found != all.end() ? found - all.begin() : (forward ? -1 : count);
    // The last of the `count` steps is back at `current`, so a control that is the only visible
    // one gets itself as the answer. An empty list skips the loop, and with it the division by
    // zero.
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        // Adding `count` keeps the left side of % from going negative: with 6 controls, backward
        // from 0 gives (-1 + 6) % 6 = 5, and forward from 5 gives 12 % 6 = 0.
        index = ((forward ? index + 1 : index - 1) + count) % count;
        const std::string_view candidate = all[static_cast<std::size_t>(index)];
        if (is_visible(candidate)) {
            return candidate;
        }
    }
    return {};
}

std::string_view InitialFocus(const WindowDescription& window, const VisibilityQuery& is_visible) {
    const std::vector<std::string_view> order = TabOrder(window, is_visible);
    return order.empty() ? std::string_view{} : order.front();
}

FocusMove MoveFocusByTab(const WindowDescription& window, const VisibilityQuery& is_visible,
                         std::string_view current, bool forward) {
    const std::string_view next = NextInTabOrder(window, is_visible, current, forward);
    const ControlDescription* row = FindControl(window, next);
    return {.to = next, .select_all = row != nullptr && row->selects_all_on_tab};
}

void FocusMemory::Remember(const WindowDescription& window, std::string_view focused) {
    if (const ControlDescription* row = FindControl(window, focused)) {
        // The row's own name is kept, not `focused`, whose characters may belong to a
        // shorter-lived string of the caller.
        remembered_ = row->name;
    }
}

std::string_view FocusMemory::FocusOnActivation(const WindowDescription& window,
                                                const VisibilityQuery& is_visible) const {
    // Before the first Remember the name is empty and matches no named row, so InitialFocus
    // decides.
    if (FindControl(window, remembered_) != nullptr) {
        return remembered_;
    }
    return InitialFocus(window, is_visible);
}

KeyAction WindowKeyAction(const WindowDescription& window, const KeyPress& press) {
    // Tested before the key, so that Alt+Tab or Alt+Enter can't reach the cases below.
    if (press.alt) {
        return KeyAction::PassToControl;
    }
    switch (press.key) {
        case Key::Tab:
            return press.shift ? KeyAction::FocusPrevious : KeyAction::FocusNext;
        case Key::Escape:
            return window.escape_closes ? KeyAction::CloseWindow : KeyAction::PassToControl;
        case Key::Enter:
            // A default button takes precedence over enter_moves_focus when a description sets
            // both.
            if (!window.default_button.empty()) {
                return KeyAction::ClickDefaultButton;
            }
            return window.enter_moves_focus ? KeyAction::FocusNext : KeyAction::PassToControl;
        case Key::F1:  // no help file
        case Key::Other:
            return KeyAction::PassToControl;
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return KeyAction::PassToControl;
}

}  // namespace kestavo
