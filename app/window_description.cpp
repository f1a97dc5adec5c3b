// The main window's description: one row per control. Among equal tab positions (all are 0 here)
// Tab visits the rows from the last to the first, so the result box comes first.
#include "app/window_description.h"

#include <algorithm>
#include <array>

#include "commands/controls.h"

namespace kestavo {

namespace {

// Each kind's rows differ from a row's defaults only in what is set here.
constexpr ControlDescription Label(std::string_view name, PixelRect rect, std::string_view text) {
    return {.kind = ControlKind::Label, .name = name, .rect = rect, .text = text};
}

constexpr ControlDescription EditBox(std::string_view name, PixelRect rect) {
    return {.kind = ControlKind::EditBox,
            .name = name,
            .rect = rect,
            .takes_focus = true,
            .hides_selection_without_focus = true,
            .selects_all_on_tab = true};
}

constexpr ControlDescription Button(std::string_view name, PixelRect rect, std::string_view text,
                                    BoundCommand on_click) {
    return {.kind = ControlKind::Button,
            .name = name,
            .rect = rect,
            .text = text,
            .takes_focus = true,
            .on_click = on_click};
}

// The layout is fixed in plain pixels and never scaled: every control lies on an 8-pixel grid,
// labels left of their boxes at the same top, and the outer size 530 x 237 includes the frame and
// title bar, so the client area left inside follows the system's frame metrics.
constexpr std::array kMainWindowControls = {
    Button(kClearButton, {392, 144, 96, 32}, "清空学号", BoundCommand::Clear),
    EditBox(kLastNumberBox, {360, 96, 128, 32}),
    EditBox(kFirstNumberBox, {360, 48, 128, 32}),
    Label(kLastNumberLabel, {256, 96, 96, 32}, "学号范围（尾）"),
    Label(kFirstNumberLabel, {256, 48, 96, 32}, "学号范围（首）"),
    Label(kBlockedNumberLabel, {48, 112, 56, 48}, "屏蔽学号："),
    EditBox(kBlockedNumberBox, {112, 112, 96, 40}),
    Button(kDrawButton, {256, 144, 96, 32}, "点击抽选", BoundCommand::Draw),
    EditBox(kResultBox, {112, 48, 96, 48}),
    Label(kResultLabel, {48, 48, 56, 48}, "点学号："),
};

constexpr WindowDescription kMainWindow = {
    .caption = kProgramName,
    .stored_rect = {.left = 50, .top = 50, .width = 530, .height = 237},
    .minimize_box = true,
    .maximize_box = false,
    .resizable = false,
    .escape_closes = true,
    .enter_moves_focus = false,
    .default_button = {},
    .controls = kMainWindowControls,
};

}  // namespace

const WindowDescription& MainWindowDescription() { return kMainWindow; }

const ControlDescription* FindControl(const WindowDescription& window, std::string_view name) {
    for (const ControlDescription& control : window.controls) {
        if (control.name == name) {
            return &control;
        }
    }
    return nullptr;
}

bool CanOpen(const WindowDescription& window) {
    const auto can_be_built = [](const ControlDescription& control) {
        switch (control.kind) {
            case ControlKind::EditBox:
                return control.text_limit >= 1 && control.text_limit <= kSystemTextLimit;
            case ControlKind::Label:
            case ControlKind::Button:
                return true;
            case ControlKind::Window:
                break;
        }
        return false;
    };
    return window.stored_rect.width > 0 && window.stored_rect.height > 0 &&
           std::ranges::all_of(window.controls, can_be_built);
}

ScreenPoint CentredPosition(int screen_width, int screen_height, int window_width,
                            int window_height) {
    return {(screen_width - window_width) / 2, (screen_height - window_height) / 2};
}

}  // namespace kestavo
