// The window description and the rules derived from it: Tab order, first focus, keys, position.
#include "app/window_description.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string_view>
#include <vector>

#include "app/keyboard.h"
#include "commands/controls.h"

namespace kestavo {
namespace {

using Names = std::vector<std::string_view>;

const VisibilityQuery kAllVisible = [](std::string_view) { return true; };
const VisibilityQuery kBlockedBoxHidden = [](std::string_view name) {
    return name != kBlockedNumberBox && name != kBlockedNumberLabel;
};

TEST(WindowDescription, NamesAreUniqueAndCoverWhatTheCommandsUse) {
    const WindowDescription& window = MainWindowDescription();
    std::set<std::string_view> names;
    for (const ControlDescription& control : window.controls) {
        EXPECT_TRUE(names.insert(control.name).second) << control.name;
    }
    EXPECT_EQ(names.size(), 10U);
    const std::array<std::pair<std::string_view, ControlKind>, 5> used = {{
        {kResultBox, ControlKind::EditBox},
        {kBlockedNumberBox, ControlKind::EditBox},
        {kBlockedNumberLabel, ControlKind::Label},
        {kFirstNumberBox, ControlKind::EditBox},
        {kLastNumberBox, ControlKind::EditBox},
    }};
    for (const auto& [name, kind] : used) {
        const ControlDescription* control = FindControl(window, name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->kind, kind) << name;
    }
    EXPECT_EQ(FindControl(window, "按钮1")->on_click, BoundCommand::Draw);
    EXPECT_EQ(FindControl(window, "按钮2")->on_click, BoundCommand::Clear);
    EXPECT_EQ(FindControl(window, "按钮3"), nullptr);
}

TEST(TabOrder, LaterRowsComeFirstAmongEqualPositions) {
    const WindowDescription& window = MainWindowDescription();
    EXPECT_EQ(TabOrder(window, kAllVisible),
              (Names{"编辑框1", "按钮1", "编辑框2", "编辑框3", "编辑框4", "按钮2"}));
    EXPECT_EQ(TabOrder(window, kBlockedBoxHidden),
              (Names{"编辑框1", "按钮1", "编辑框3", "编辑框4", "按钮2"}));
    EXPECT_EQ(InitialFocus(window, kAllVisible), "编辑框1");
}

TEST(TabOrder, SortsByTabPositionAndSkipsDisabledAndFocuslessControls) {
    const std::array<ControlDescription, 5> controls = {{
        {ControlKind::EditBox, "a", {}, {}, true, true, true, 2, BoundCommand::None},
        {ControlKind::EditBox, "b", {}, {}, true, true, true, -1, BoundCommand::None},
        {ControlKind::EditBox, "c", {}, {}, true, false, true, 0, BoundCommand::None},
        {ControlKind::Label, "d", {}, {}, true, true, false, 0, BoundCommand::None},
        {ControlKind::Button, "e", {}, {}, true, true, true, 2, BoundCommand::None},
    }};
    WindowDescription window = MainWindowDescription();
    window.controls = controls;
    EXPECT_EQ(TabOrder(window, kAllVisible), (Names{"b", "e", "a"}));
    EXPECT_EQ(InitialFocus(window, kAllVisible), "b");
    EXPECT_EQ(InitialFocus(window, [](std::string_view) { return false; }), "");
}

TEST(TabOrder, TabAndShiftTabWalkTheOrderAndWrap) {
    const WindowDescription& window = MainWindowDescription();
    const auto walk = [&](const VisibilityQuery& visible, bool forward) {
        Names visited;
        std::string_view focus = "编辑框1";
        for (int press = 0; press < 6; ++press) {
            focus = NextInTabOrder(window, visible, focus, forward);
            visited.push_back(focus);
        }
        return visited;
    };
    EXPECT_EQ(walk(kAllVisible, true),
              (Names{"按钮1", "编辑框2", "编辑框3", "编辑框4", "按钮2", "编辑框1"}));
    EXPECT_EQ(walk(kAllVisible, false),
              (Names{"按钮2", "编辑框4", "编辑框3", "编辑框2", "按钮1", "编辑框1"}));
    EXPECT_EQ(walk(kBlockedBoxHidden, true),
              (Names{"按钮1", "编辑框3", "编辑框4", "按钮2", "编辑框1", "按钮1"}));
}

TEST(TabOrder, FocusOnAHiddenOrUnknownControlMovesOnFromItsPlace) {
    const WindowDescription& window = MainWindowDescription();
    EXPECT_EQ(NextInTabOrder(window, kBlockedBoxHidden, "编辑框2", true), "编辑框3");
    EXPECT_EQ(NextInTabOrder(window, kBlockedBoxHidden, "编辑框2", false), "按钮1");
    EXPECT_EQ(NextInTabOrder(window, kAllVisible, "标签1", true), "编辑框1");
    EXPECT_EQ(NextInTabOrder(window, kAllVisible, "", false), "按钮2");
}

TEST(WindowKeyAction, TabAndEscapeAreTheWindowsOwnWithOrWithoutCtrl) {
    const WindowDescription& window = MainWindowDescription();
    struct Case {
        KeyPress press;
        KeyAction action = KeyAction::PassToControl;
    };
    const std::array<Case, 14> cases = {{
        {{.key = Key::Tab}, KeyAction::FocusNext},
        {{.key = Key::Tab, .shift = true}, KeyAction::FocusPrevious},
        {{.key = Key::Tab, .control = true}, KeyAction::FocusNext},
        {{.key = Key::Tab, .shift = true, .control = true}, KeyAction::FocusPrevious},
        {{.key = Key::Tab, .alt = true}, KeyAction::PassToControl},  // the system's task switch
        {{.key = Key::Escape}, KeyAction::CloseWindow},
        {{.key = Key::Escape, .shift = true}, KeyAction::CloseWindow},
        {{.key = Key::Escape, .control = true}, KeyAction::CloseWindow},
        {{.key = Key::Escape, .alt = true}, KeyAction::PassToControl},
        {{.key = Key::Enter}, KeyAction::PassToControl},
        {{.key = Key::Enter, .control = true}, KeyAction::PassToControl},
        {{.key = Key::F1}, KeyAction::PassToControl},
        {{.key = Key::Other}, KeyAction::PassToControl},
        {{.key = Key::Other, .alt = true}, KeyAction::PassToControl},  // Alt+F4 among them
    }};
    for (const Case& c : cases) {
        const KeyPress& p = c.press;
        EXPECT_EQ(WindowKeyAction(window, p), c.action)
            << "key " << static_cast<int>(p.key) << " shift " << p.shift << " ctrl " << p.control
            << " alt " << p.alt;
    }
}

TEST(WindowKeyAction, FollowsTheWindowsFlagsForEscAndEnter) {
    WindowDescription window = MainWindowDescription();
    window.escape_closes = false;
    window.enter_moves_focus = true;
    EXPECT_EQ(WindowKeyAction(window, {.key = Key::Escape}), KeyAction::PassToControl);
    EXPECT_EQ(WindowKeyAction(window, {.key = Key::Enter}), KeyAction::FocusNext);
}

TEST(CentredPosition, CentresTheOuterRectangleOnTheWholeScreen) {
    struct Case {
        int screen_width = 0;
        int screen_height = 0;
        ScreenPoint expected;
    };
    const std::array<Case, 3> cases = {
        {{1024, 768, {247, 265}}, {1920, 1080, {695, 421}}, {800, 600, {135, 181}}}};
    const PixelRect outer = MainWindowDescription().stored_rect;
    for (const Case& c : cases) {
        const ScreenPoint at =
            CentredPosition(c.screen_width, c.screen_height, outer.width, outer.height);
        EXPECT_EQ(at.x, c.expected.x) << c.screen_width;
        EXPECT_EQ(at.y, c.expected.y) << c.screen_height;
    }
}

}  // namespace
}  // namespace kestavo
