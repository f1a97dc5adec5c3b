// The main window's description: one row per control, in the order that decides Tab navigation.
#include "app/window_description.h"

#include <array>

namespace kestavo {

namespace {

constexpr ControlDescription Label(std::string_view name, PixelRect rect, std::string_view text) {
    return {ControlKind::Label, name, rect, text, true, true, false, 0, BoundCommand::None};
}

constexpr ControlDescription EditBox(std::string_view name, PixelRect rect) {
    return {ControlKind::EditBox, name, rect, {}, true, true, true, 0, BoundCommand::None};
}

constexpr ControlDescription Button(std::string_view name, PixelRect rect, std::string_view text,
                                    BoundCommand on_click) {
    return {ControlKind::Button, name, rect, text, true, true, true, 0, on_click};
}

constexpr std::array kMainWindowControls = {
    Button("按钮2", {392, 144, 96, 32}, "清空学号", BoundCommand::Clear),
    EditBox("编辑框4", {360, 96, 128, 32}),
    EditBox("编辑框3", {360, 48, 128, 32}),
    Label("标签4", {256, 96, 96, 32}, "学号范围（尾）"),
    Label("标签3", {256, 48, 96, 32}, "学号范围（首）"),
    Label("标签2", {48, 112, 56, 48}, "屏蔽学号："),
    EditBox("编辑框2", {112, 112, 96, 40}),
    Button("按钮1", {256, 144, 96, 32}, "点击抽选", BoundCommand::Draw),
    EditBox("编辑框1", {112, 48, 96, 48}),
    Label("标签1", {48, 48, 56, 48}, "点学号："),
};

constexpr WindowDescription kMainWindow = {
    "Kestavo",           // caption
    {50, 50, 530, 237},  // stored outer rectangle
    true,                // minimise box
    false,               // maximise box
    false,               // resizable
    true,                // Esc closes
    false,               // Enter moves the focus
    kMainWindowControls,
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

ScreenPoint CentredPosition(int screen_width, int screen_height, int window_width,
                            int window_height) {
    return {(screen_width - window_width) / 2, (screen_height - window_height) / 2};
}

}  // namespace kestavo
