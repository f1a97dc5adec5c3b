// The main window and its ten controls as data: every size, text, flag and binding lives here, and
// the behaviours of the controls that the two front ends must share.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kestavo {

// The kinds of a description's rows; an edit box holds one line of text.
enum class ControlKind { Window, EditBox, Label, Button };

// What a click on a control runs.
enum class BoundCommand { None, Draw, Clear };

// Pixels; a control's position is measured from the top-left corner of the client area.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The most characters (UTF-16 code units) a one-line edit box can be told to take: the system's
// maximum. Both toolkits count text in these units.
inline constexpr std::int32_t kSystemTextLimit = 0x7FFF'FFFE;
// What a one-line edit box takes when no limit of its own is asked for: the system's documented
// default, which Qt's line edit shares. Far beyond any student number; a box told the maximum
// stops answering for minutes under Wine when a long run of digits is pasted into it.
inline constexpr std::int32_t kDefaultTextLimit = 32'767;

struct ControlDescription {
    ControlKind kind = ControlKind::Label;
    std::string_view name;
    PixelRect rect;
    std::string_view text{};  // UTF-8; empty for none
    bool visible = true;
    bool enabled = true;
    bool takes_focus = false;
    std::int32_t tab_position = 0;
    BoundCommand on_click = BoundCommand::None;
    // Edit boxes: the selection shows only while the box has the focus, even in the active window.
    bool hides_selection_without_focus = false;
    // Edit boxes: Tab or Shift+Tab into the box selects all its text, so that typing replaces it.
    bool selects_all_on_tab = false;
    // Edit boxes: the most characters the box takes; typing stops there and a paste is cut there.
    // Each front end tells its toolkit this number rather than keeping the toolkit's own default.
    std::int32_t text_limit = kDefaultTextLimit;
};

struct WindowDescription {
    std::string_view caption;  // UTF-8
    PixelRect stored_rect;     // outer size; the position is unused: the window is centred
    bool minimize_box = true;
    bool maximize_box = false;
    bool resizable = false;
    bool escape_closes = true;
    bool enter_moves_focus = false;
    // The button that Enter clicks wherever the focus is; empty for none, and then Enter clicks no
    // button at all, not even the focused one.
    std::string_view default_button;
    // In description order. Tab runs through equal tab positions from the last row to the first
    // (app/keyboard.h); creation order is a front end's matter (app/accessible_names.h).
    std::span<const ControlDescription> controls;
};

// The program's name: the main window's caption and the title of the start-up error box.
inline constexpr std::string_view kProgramName = "Kestavo";

// The program's one window.
const WindowDescription& MainWindowDescription();

// Whether a front end may build a window from the description: it must have an outer size, each
// of its controls must be an edit box, a label or a button (a window is no control), and each edit
// box's text limit must be one both toolkits can be told (1 to kSystemTextLimit). The front ends
// check this before they create anything, so a refused description shows nothing.
bool CanOpen(const WindowDescription& window);

// The control of that name, or nullptr.
const ControlDescription* FindControl(const WindowDescription& window, std::string_view name);

// Outer top-left corner of a window of the given outer size centred on the whole screen.
struct ScreenPoint {
    int x = 0;
    int y = 0;
};
ScreenPoint CentredPosition(int screen_width, int screen_height, int window_width,
                            int window_height);

}  // namespace kestavo
