// Prints the main window's description as JSON for the end-to-end driver, so that the positions,
// texts, names, roles, messages and Tab order it checks come from the program's own definitions
// and are written down once.
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/accessible_names.h"
#include "app/keyboard.h"
#include "app/window_description.h"
#include "commands/commands.h"
#include "commands/controls.h"
#include "services/conversions.h"
#include "services/message_box.h"

namespace {

using namespace kestavo;

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped, every other
// byte as it is. Catches a text with any of these breaking the driver's JSON.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            std::array<char, 7> escape{};
            std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
            quoted += escape.data();
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Indexed by ControlKind and BoundCommand.
constexpr std::array<std::string_view, 4> kKindNames = {"window", "edit", "label", "button"};
constexpr std::array<std::string_view, 3> kCommandNames = {"none", "draw", "clear"};

std::string List(const std::vector<std::string_view>& names) {
    std::string list = "[";
    for (std::string_view name : names) {
        list += (list.size() > 1 ? ", " : "") + Quoted(name);
    }
    return list + "]";
}

// {"key": "value", ...} from pairs of texts.
std::string Object(const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
    std::string object = "{";
    for (const auto& [key, value] : pairs) {
        object += (object.size() > 1 ? ", " : "") + Quoted(key) + ": " + Quoted(value);
    }
    return object + "}";
}

}  // namespace

int main(int argc, char* /*argv*/[]) {
    if (argc != 1) {
        std::fputs("usage: kestavo_window_layout\n", stderr);
        return 2;
    }
    const WindowDescription& window = MainWindowDescription();
    std::string out = "{\"caption\": " + Quoted(window.caption) +
                      ", \"width\": " + std::to_string(window.stored_rect.width) +
                      ", \"height\": " + std::to_string(window.stored_rect.height) +
                      ", \"controls\": [";
    bool first = true;
    for (const ControlDescription& control : window.controls) {
        const ControlDescription* label = LabelOf(window, control);
        out += std::string(first ? "" : ",") + "\n  {\"name\": " + Quoted(control.name) +
               ", \"kind\": " + Quoted(kKindNames.at(static_cast<std::size_t>(control.kind))) +
               ", \"left\": " + std::to_string(control.rect.left) +
               ", \"top\": " + std::to_string(control.rect.top) +
               ", \"width\": " + std::to_string(control.rect.width) +
               ", \"height\": " + std::to_string(control.rect.height) +
               ", \"text\": " + Quoted(control.text) + ", \"on_click\": " +
               Quoted(kCommandNames.at(static_cast<std::size_t>(control.on_click))) +
               ", \"accessible_name\": " + Quoted(AccessibleName(window, control)) +
               ", \"label\": " + Quoted(label != nullptr ? label->name : "");
        if (control.kind == ControlKind::EditBox) {
            // UTF-16 code units, as both toolkits count them.
            out += ", \"text_limit\": " + std::to_string(control.text_limit);
        }
        out += "}";
        first = false;
    }
    // The Tab order at start, and once the blocked number's box is hidden by the first draw.
    const auto all_visible = [](std::string_view) { return true; };
    const auto blocked_hidden = [](std::string_view name) { return name != kBlockedNumberBox; };
    out += "],\n \"tab_order\": " + List(TabOrder(window, all_visible)) +
           ",\n \"tab_order_blocked_hidden\": " + List(TabOrder(window, blocked_hidden)) +
           ",\n \"initial_focus\": " + Quoted(InitialFocus(window, all_visible)) +
           // What each control is for, by its name.
           ",\n \"roles\": " +
           Object({{"result", kResultBox},
                   {"blocked", kBlockedNumberBox},
                   {"first", kFirstNumberBox},
                   {"last", kLastNumberBox},
                   {"draw", kDrawButton},
                   {"clear", kClearButton}}) +
           ",\n \"messages\": " +
           Object({{"title", kDefaultMessageTitle},
                   {"both_bounds_empty", kBothBoundsEmptyMessage},
                   {"draw_again", kDrawAgainMessage}}) +
           "}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}
